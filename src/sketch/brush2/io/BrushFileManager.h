#pragma once

#include <string>

namespace Brush2 {

// Process-wide working folders: the temporary folder, the host's mask-layer image folder and
// the built-in "mask/" asset folder; also the "file:" marking of file-system paths.
class BrushFileManager {
public:
    static BrushFileManager* getInstance();

    void setTempDir(std::string dir);
    const std::string& getTempDir() const { return m_tempDir; }
    void setMaskLayerImageDir(std::string dir);
    std::string getMaskLayerImageDir() const { return m_maskLayerImageDir; }
    std::string getAssetsMaskLayerImageDir() const { return "mask/"; }
    // The folder the library's resources ("texture/", "mask/", the "shape/" library) live in.
    void setResourceRoot(std::string dir) { replaceIfChanged(m_resourceRoot, std::move(dir)); }
    const std::string& getResourceRoot() const { return m_resourceRoot; }

    std::string createSdcardFilePath(std::string path) const { return "file:" + path; }
    bool isSdcardFile(std::string path) const;

    // Path of a mask-layer image by name, the one way mask shapes build it. A name with a
    // separator or a ".." component, or a user image while no user folder is set, gives "".
    std::string maskLayerImagePath(const std::string& name, bool userDefined) const;

    static std::string normalizeDir(std::string dir);
    static bool isPlainFileName(const std::string& name);

private:
    BrushFileManager() = default;
    // Every new board sets the folders again, while the io and render threads may be reading
    // them (the downloader hands out the temporary folder's text): the same folder again leaves
    // the stored text, and its storage, as it was.
    static void replaceIfChanged(std::string& slot, std::string dir);
    std::string m_maskLayerImageDir;
    std::string m_tempDir = "./";
    std::string m_resourceRoot;
};

}  // namespace Brush2
