/*
 * Gathers stream output in a 64 KiB buffer and passes it on to the CReplacingFile. A failed write
 * surfaces as stream state, which Commit checks before it lets the file take its name.
 */
#include "base/ReplacingFileStream.h"

#include <cstring>
#include <utility>

namespace {
constexpr std::size_t kBufferSize = std::size_t{64} << 10;
}  // namespace

CReplacingFileStream::Buffer::Buffer(CReplacingFile& file) : m_file(file), m_bytes(kBufferSize)
{
    setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
}

bool CReplacingFileStream::Buffer::Drain()
{
    const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    // The size is taken first because setp moves pptr back to the start; the bytes stay in m_bytes
    // for the write.
    setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
    return size == 0 || m_file.Write(m_bytes.data(), size);
}

CReplacingFileStream::Buffer::int_type CReplacingFileStream::Buffer::overflow(int_type c)
{
    if (!Drain()) {
        return traits_type::eof();
    }
    // An eof argument only asks for room, so nothing is stored and not_eof reports success.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

// Long texts skip the buffer once it is empty.
std::streamsize CReplacingFileStream::Buffer::xsputn(const char* bytes, std::streamsize count)
{
    const auto size = static_cast<std::size_t>(count);
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), bytes, size);
        pbump(static_cast<int>(size));
        return count;
    }
    // Draining first keeps earlier bytes ahead of these.
    if (!Drain() || !m_file.Write(bytes, size)) {
        return 0;
    }
    return count;
}

int CReplacingFileStream::Buffer::sync()
{
    return Drain() ? 0 : -1;
}

CReplacingFileStream::CReplacingFileStream(std::string name)
    : m_file(std::move(name)), m_buffer(m_file), m_stream(&m_buffer)
{
    if (!m_file.IsOpen()) {
        m_stream.setstate(std::ios::badbit);
    }
}

bool CReplacingFileStream::Commit()
{
    // An earlier failure shows only in the stream state, since this drain may have nothing left to
    // write.
    const bool drained = m_buffer.Drain();
    return drained && !m_stream.fail() && m_file.Commit();
}
