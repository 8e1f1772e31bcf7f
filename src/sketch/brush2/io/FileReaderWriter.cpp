/*
 * Opens, reads, writes and seeks files through C streams; the reader and the writer each own one
 * FILE* at a time. The reader first maps its path with resolve(), while the writer opens its path
 * as given. A second open() is refused until close(), which the destructors call too. Failures
 * come back as false or a short count, with a code in the optional asset::Error.
 */
#include "brush2/io/FileReaderWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "brush2/io/BrushFileManager.h"
#include "icore/BrushLog.h"

namespace Brush2 {
namespace {
constexpr const char* kTag = "iOSFileReaderImpl";
constexpr const char* kAlreadyOpen = "FileReader: File is already open.";
constexpr const char* kNotOpen = "FileReader: File is not open.";
constexpr int kNotOpenCode = -6;

void setError(asset::Error* err, int code, const char* message) {
    if (err) err->setError(code, message);
}

// Returns the position after the move, or 0 without a file, so offset 0 from the current place
// just asks where the stream stands. The whence number reaches fseeko unchanged and must therefore
// equal SEEK_SET, SEEK_CUR or SEEK_END.
long long seekStream(FILE* f, long long offset, asset::Whence::Enum whence) {
    if (!f) return 0;
    fseeko(f, static_cast<off_t>(offset), static_cast<int>(whence));
    return static_cast<long long>(ftello(f));
}
}  // namespace

iOSFileReaderImpl::iOSFileReaderImpl(std::string rootDir) : m_root(std::move(rootDir)) {
    // resolve() joins root and path by plain concatenation, so the slash must already be there; an
    // empty root stays empty.
    if (!m_root.empty() && m_root.back() != '/') m_root += '/';
    BrushLog::w(kTag, "#### iOSFileReaderImpl base dir = %s", m_root.c_str());
}

iOSFileReaderImpl::~iOSFileReaderImpl() { close(); }

std::string iOSFileReaderImpl::resolve(const char* path) const {
    if (BrushFileManager::getInstance()->isSdcardFile(path)) return path + 5;
    if (path[0] == '/') return path;
    // Resource paths are written with backslashes; none may climb out of the root.
    std::string relative(path);
    for (char& c : relative)
        if (c == '\\') c = '/';
    // Checks one component between slashes at a time: "a/../b" gives an empty result, which open()
    // turns into a failure, while "a/..b" passes because its second component has three
    // characters.
    size_t start = 0;
    while (start <= relative.size()) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        if (relative.compare(start, end - start, "..") == 0 && end - start == 2) return {};
        start = end + 1;
    }
    return m_root + relative;
}

bool iOSFileReaderImpl::open(const char* path, asset::Error* err) {
    if (m_file) {
        setError(err, -1, kAlreadyOpen);
        return false;
    }
    if (!path) {
        setError(err, -2, "FileReader: File path == nullptr.");
        return false;
    }
    const std::string target = resolve(path);
    if (!target.empty()) m_file = std::fopen(target.c_str(), "rb");
    if (!m_file) {
        BrushLog::w(kTag, "#### iOSFileReaderImpl open file %s . %s", target.c_str(), std::strerror(errno));
        setError(err, -3, "FileReader: Failed to open file.");
        return false;
    }
    BrushLog::d(kTag, "open file:%s success.", target.c_str());
    return true;
}

void iOSFileReaderImpl::close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

int iOSFileReaderImpl::read(void* data, int size, asset::Error* err) {
    if (!m_file) {
        setError(err, kNotOpenCode, kNotOpen);
        return 0;
    }
    if (size <= 0 || !data) return 0;
    size_t n = std::fread(data, 1, static_cast<size_t>(size), m_file);
    // The bytes counted in n are valid even when an error is set: asking for 100 with 40 left
    // returns 40 and code -4.
    if (n < static_cast<size_t>(size)) {
        if (std::feof(m_file)) setError(err, -4, "FileReader: EOF.");
        else setError(err, -5, "FileReader: read error.");
    }
    return static_cast<int>(n);
}

long long iOSFileReaderImpl::seek(long long offset, asset::Whence::Enum whence) {
    return seekStream(m_file, offset, whence);
}

iOSFileWriterImpl::~iOSFileWriterImpl() { close(); }

bool iOSFileWriterImpl::open(const char* path, bool append, asset::Error* err) {
    if (m_file) {
        setError(err, -1, kAlreadyOpen);
        return false;
    }
    // "wb" empties an existing file at once. With "ab" each write lands at the end of the file,
    // whatever seek() did before.
    if (path) m_file = std::fopen(path, append ? "ab" : "wb");
    if (!m_file) {
        setError(err, -2, "FileWriter: Failed to open file.");
        return false;
    }
    return true;
}

void iOSFileWriterImpl::close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

int iOSFileWriterImpl::write(const void* data, int size, asset::Error* err) {
    if (!m_file) {
        setError(err, kNotOpenCode, kNotOpen);
        return 0;
    }
    if (size <= 0 || !data) return 0;
    size_t n = std::fwrite(data, 1, static_cast<size_t>(size), m_file);
    if (n < static_cast<size_t>(size)) setError(err, -3, "FileWriter: write failed.");
    return static_cast<int>(n);
}

long long iOSFileWriterImpl::seek(long long offset, asset::Whence::Enum whence) {
    return seekStream(m_file, offset, whence);
}

}  // namespace Brush2
