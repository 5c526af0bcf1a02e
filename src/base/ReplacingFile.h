// An output file that takes the place of the file of its name only once it
// is whole, so that a failed write or a stopped run never leaves a partial
// file under a name where an earlier, complete one stood, nor a partial
// new one that looks complete. The bytes go to a temporary file beside the
// output, and Commit renames it over the name once every byte has been
// handed to the system (no user-space buffer is left; the system may still
// hold them in its cache). The table writer and the image writer write
// through it.
//
// The temporary file of "dir/NAME" is "dir/.tintbrook-NAME.tmp": hidden,
// beside its output, one per output name. A run that was stopped leaves it
// behind; the next run that writes the same output removes it (or takes
// it over as its own temporary file), so leftovers of a job go with its
// next run. On Linux an output whose name is free is written
// to a file without a name (O_TMPFILE) in its folder, and given the name
// when whole: that costs a little less than a rename, and a stopped run
// leaves nothing of it.
//
// A name that is a symbolic link, or anything but a regular file (a
// device, a pipe), is written through as it stands, so that the link or
// device stays what it is; a failed write can then leave the file it leads
// to partly written. An existing file in a folder where no new file may
// be made is written in place too. An existing file that could not be
// opened for writing (read-only, or held by another program on Windows) is
// refused as the open of it would be.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

/// Why an output could not be written: its name, as the caller gave it,
/// and the system's text for the error ("No space left on device").
struct WriteFailure {
    std::string name;
    std::string reason;
};

/// Called on the writing thread whenever a CReplacingFile fails, before
/// the caller prints its own message, so that a caller that names failed
/// outputs sees each one, in the order the writes fail on that thread.
using WriteFailureReporter = void (*)(const WriteFailure& failure);

/// Installs `reporter` for every later failure; nullptr (the default)
/// reports nothing. Set it before the writing starts.
void SetWriteFailureReporter(WriteFailureReporter reporter);

/// Makes a write past the process's file-size limit fail with EFBIG, an
/// error like any other, instead of ending the process by SIGXFSZ. Does
/// nothing where the signal does not exist.
void IgnoreFileSizeSignal();

/// Returns the name of the temporary file that stands in for `name` while
/// it is written.
std::string TemporaryNameFor(const std::string& name);

/// One output file being written; not copyable. Destroyed before Commit,
/// it removes its temporary file and leaves the name as it was.
class CReplacingFile {
public:
    /// Opens the temporary file of `name`, or `name` itself when it is
    /// written through. Test IsOpen.
    explicit CReplacingFile(std::string name);
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    /// Returns true iff the file was opened.
    bool IsOpen() const { return m_open; }
    /// Hands `size` bytes to the system. Returns false when they, or any
    /// earlier bytes, could not be written.
    bool Write(const void* bytes, std::size_t size);
    /// Closes the file and puts it in place of the name. Returns true iff
    /// every byte is now under the name; otherwise the temporary file is
    /// gone and the name holds what it held before.
    bool Commit();

    /// The first failure, when there was one.
    const std::optional<WriteFailure>& Failure() const { return m_failure; }

private:
    void Open();
    bool OpenUnnamed();
    bool LinkUnnamed();
    void Fail(int error);
    void CloseAndRemove();

    std::string m_name;
    /// Empty when the name is written through.
    std::string m_temporary;
    bool m_open = false;
    bool m_done = false;
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_fd = -1;
    /// True while the file has no name (O_TMPFILE).
    bool m_unnamed = false;
#endif
    std::optional<WriteFailure> m_failure;
};
