/*
 * Reads the server's current date-time through the given query, first discarding its previous
 * statement and result.
 */
#include "ServerClock.h"

#include "Query.h"

namespace vorlu::data {

DateTime readServerClock(Query& query)
{
    query.close();
    query.clearSql();
    query.addSql(kServerClockStatement);
    query.openOneRow({{"DATA_ATUAL", FieldType::DateTime}});
    return query.fieldByName("DATA_ATUAL").asDateTime();
}

} // namespace vorlu::data
