#include "engine/files/EncodedFileWriter.h"

namespace engine {

Result<> EncodedFileWriter::Close()
{
    if (!m_open)
        return m_status;
    // Open while it finishes, so that a type may still write frames then.
    Finish();
    m_open = false;
    const Result<> closed = m_out.Close();
    if (m_status.Ok())
        m_status = closed;
    return m_status;
}

}  // namespace engine
