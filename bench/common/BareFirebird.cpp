/*
 * Opens a direct attachment to a Firebird database and one transaction on it, bypassing the
 * program's data layer. The constructor builds a connection parameter block holding a user name
 * and password, attaches through the dispatcher, and starts a read-committed, record-version,
 * no-wait transaction. The destructor rolls back, detaches, then releases the dispatcher and
 * status.
 */
#include "common/BareFirebird.h"

#include "data/ClientLibrary.h"

namespace vorlu::bench {

BareSession::BareSession(const std::string& location)
    : master_(vorlu::data::clientMaster()), status_(master_->getStatus())
{
    using namespace Firebird;
    provider_ = master_->getDispatcher();
    IXpbBuilder* dpb = master_->getUtilInterface()->getXpbBuilder(&status_, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status_, isc_dpb_user_name, "XMXERW");
    dpb->insertString(&status_, isc_dpb_password, "quillfern");
    attachment_ =
        provider_->attachDatabase(&status_, location.c_str(), dpb->getBufferLength(&status_), dpb->getBuffer(&status_));
    // The builder is needed only until attachDatabase has read its buffer.
    dpb->dispose();
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
    transaction_ = attachment_->startTransaction(&status_, sizeof tpb, tpb);
}

BareSession::~BareSession()
{
    // Any exception from rollback or detach is swallowed, so destruction never throws and the
    // dispatcher and status are still released.
    try {
        if (transaction_)
            transaction_->rollback(&status_);
        if (attachment_)
            attachment_->detach(&status_);
    } catch (...) {
    }
    if (provider_)
        provider_->release();
    status_.dispose();
}

} // namespace vorlu::bench
