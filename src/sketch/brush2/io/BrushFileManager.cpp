/*
 * Keeps the working folders as text with forward slashes and a closing slash, so a path is made by
 * simply appending a name.
 */
#include "brush2/io/BrushFileManager.h"

#include <algorithm>

#include "common/FileUtils.h"

namespace Brush2 {

BrushFileManager* BrushFileManager::getInstance() {
    static BrushFileManager* instance = new BrushFileManager();  // lives for the process
    return instance;
}

std::string BrushFileManager::normalizeDir(std::string dir) {
    std::replace(dir.begin(), dir.end(), '\\', '/');
    // An empty folder stays empty instead of becoming the root "/"; maskLayerImagePath relies on
    // that to tell that none is set.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

void BrushFileManager::replaceIfChanged(std::string& slot, std::string dir) {
    // Normalised before comparing, so "a\b" and "a/b/" count as the same folder.
    dir = normalizeDir(std::move(dir));
    if (dir != slot) slot = std::move(dir);
}

void BrushFileManager::setTempDir(std::string dir) {
    replaceIfChanged(m_tempDir, std::move(dir));
    utils::FileUtils::mkDir(m_tempDir.c_str());
}

void BrushFileManager::setMaskLayerImageDir(std::string dir) { replaceIfChanged(m_maskLayerImageDir, std::move(dir)); }

bool BrushFileManager::isSdcardFile(std::string path) const {
    static const std::string prefix = "file:";
    // The bare prefix with no path after it does not count.
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

bool BrushFileManager::isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Only a whole ".." is refused; "a..b" passes. A NUL would cut the path short wherever it is
    // read as a C string.
    return name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

std::string BrushFileManager::maskLayerImagePath(const std::string& name, bool userDefined) const {
    if (!isPlainFileName(name)) return "";
    if (!userDefined) return getAssetsMaskLayerImageDir() + name;
    if (m_maskLayerImageDir.empty()) return "";
    return createSdcardFilePath(m_maskLayerImageDir + name);
}

}  // namespace Brush2
