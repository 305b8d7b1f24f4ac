/*
 * Wires the service's parts together: four of them share one m_events, while m_enrollments gets
 * only the directory.
 */
#include "support/service/service_domain.h"

namespace dravik::standin {

ServiceDomain::ServiceDomain()
    : m_directory(m_events)
    , m_conversations(m_directory, m_events)
    , m_activity(m_conversations, m_events)
    , m_changeSignals(m_events)
    , m_enrollments(m_directory)
{
}

} // namespace dravik::standin
