/*
 * Wraps one Firebird transaction of a connection. The constructor registers it with the connection
 * and makes it the default when none is set. start() connects if needed and begins the transaction
 * with parameterBlock(). commit() and rollback() both go through end(), which first closes and
 * unprepares every query registered here. The interface pointer sits in a private Handle, so the
 * header needs no Firebird types.
 */
#include "Transaction.h"

#include "Connection.h"
#include "FirebirdApi.h"
#include "Query.h"

#include <algorithm>

namespace vorlu::data {

struct Transaction::Handle {
    fb::Ref<Firebird::ITransaction> transaction;
};

Transaction::Transaction(Connection& database) : database_(database), handle_(std::make_unique<Handle>())
{
    database_.addTransaction(this);
    if (!database_.defaultTransaction())
        database_.setDefaultTransaction(this);
}

Transaction::~Transaction()
{
    // rollbackForClose() never calls check() on its status, so a server that cannot answer does
    // not make the destructor throw.
    rollbackForClose();
    // Queries that outlive their transaction must not reach back into it.
    for (Query* query : queries_)
        query->unprepare();
    database_.removeTransaction(this);
}

bool Transaction::active() const { return static_cast<bool>(handle_->transaction); }

Firebird::ITransaction* Transaction::handle() const { return handle_->transaction.get(); }

std::vector<std::uint8_t> Transaction::parameterBlock()
{
    fb::Status status;
    fb::Ref<Firebird::IXpbBuilder> tpb(fb::util()->getXpbBuilder(&status, Firebird::IXpbBuilder::TPB, nullptr, 0));
    status.check();
    // The builder writes the version byte (isc_tpb_version3) itself.
    tpb->insertTag(&status, isc_tpb_read_committed);
    tpb->insertTag(&status, isc_tpb_rec_version);
    tpb->insertTag(&status, isc_tpb_nowait);
    status.check();
    const auto* buffer = tpb->getBuffer(&status);
    return {buffer, buffer + tpb->getBufferLength(&status)};
}

void Transaction::start()
{
    // Calling start() on an active transaction does nothing, so a statement can call it before
    // every use.
    if (active())
        return;
    if (!database_.connected())
        database_.open();
    const auto tpb = parameterBlock();
    fb::Status status;
    fb::Ref<Firebird::ITransaction> transaction(
        database_.attachment()->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data()));
    status.check();
    handle_->transaction = std::move(transaction);
}

void Transaction::releaseStatements()
{
    for (Query* query : queries_) {
        query->close();
        query->unprepare();
    }
}

void Transaction::commit() { end(Ending::Commit); }

void Transaction::rollback() { end(Ending::Rollback); }

void Transaction::end(Ending ending)
{
    if (!active())
        throw DataError("A transação não está ativa");
    // Queries give up their results and statements before the server ends the transaction, so no
    // query is left holding an open result on it.
    releaseStatements();
    fb::Status status;
    if (ending == Ending::Commit)
        handle_->transaction->commit(&status);
    else
        handle_->transaction->rollback(&status);
    // check() throws before the release below, so after a failure the handle is still set and
    // active() stays true.
    status.check();
    handle_->transaction.release(); // a successful commit or rollback releases the interface
}

void Transaction::rollbackForClose()
{
    if (!active())
        return;
    releaseStatements();
    fb::Status status;
    handle_->transaction->rollback(&status);
    if (!status.failed())
        handle_->transaction.release();
    // A rollback the server cannot answer (it is gone) still ends the transaction here;
    // the server undoes it when it sees the connection drop.
    handle_->transaction.reset();
}

void Transaction::addQuery(Query* query) { queries_.push_back(query); }

// Erases every occurrence, so a query added twice is removed fully.
void Transaction::removeQuery(Query* query) { std::erase(queries_, query); }

} // namespace vorlu::data
