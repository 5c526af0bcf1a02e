// A buffered output stream into a CReplacingFile, for writers that write
// text through std::ostream: the table writer. Bytes go to the system a
// buffer at a time, and the file takes its name's place only at Commit.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "base/ReplacingFile.h"

/// The stream of one output file; not copyable.
class CReplacingFileStream {
public:
    /// Opens the file of `name` (see CReplacingFile). Test IsOpen.
    explicit CReplacingFileStream(std::string name);
    CReplacingFileStream(const CReplacingFileStream&) = delete;
    CReplacingFileStream& operator=(const CReplacingFileStream&) = delete;

    bool IsOpen() const { return m_file.IsOpen(); }
    /// The stream to write to; it fails once a write fails.
    std::ostream& Stream() { return m_stream; }
    /// Writes what is buffered and puts the file in its name's place.
    /// Returns true iff every byte written to the stream is now under the
    /// name; otherwise the name holds what it held before.
    bool Commit();
    /// The first failure, when there was one.
    const std::optional<WriteFailure>& Failure() const { return m_file.Failure(); }

private:
    /// Hands the buffer to the file whenever it fills.
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(CReplacingFile& file);
        /// Writes out what is buffered. Returns false when that fails.
        bool Drain();

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* bytes, std::streamsize count) override;
        int sync() override;

    private:
        CReplacingFile& m_file;
        std::vector<char> m_bytes;
    };

    CReplacingFile m_file;
    Buffer m_buffer;
    std::ostream m_stream;
};
