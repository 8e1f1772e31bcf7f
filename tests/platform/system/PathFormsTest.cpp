/*
 * Compares paths that reach the same place through symbolic links, dots or parts that do not exist
 * yet. Each test builds a small tree on disk with LinkedFolders and runs a table of paths through
 * resolvedPath, isInsideFolder or isSamePath. The expected values follow what the links point to,
 * not how the path is spelled.
 */
#include "system/PathForms.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zuv::platform;

namespace {

// real/ with a file and a folder, a link to real/ and a link to a folder outside it; names with a
// space and letters outside ASCII, as a user's home may have.
struct LinkedFolders {
    QTemporaryDir tmp;
    QString real, link, outside;
    LinkedFolders()
    {
        // The temporary folder may itself lie behind a link. Expected paths are built from its
        // canonical form, or they would differ from the resolved ones.
        const QString base = QDir(tmp.path()).canonicalPath();
        real = base + QStringLiteral("/zuv home é中");
        outside = base + QStringLiteral("/outside");
        link = base + QStringLiteral("/link");
        QDir().mkpath(real + "/sub");
        QDir().mkpath(outside);
        QFile f(real + "/snap.zip");
        f.open(QIODevice::WriteOnly);
        QFile::link(real, link);
        // This link sits inside real but leads out of it, so a path can begin with real and still
        // end elsewhere.
        QFile::link(outside, real + "/escape");
    }
};

}  // namespace

TEST(PathForms, ResolvesLinksAlsoUnderAPathThatDoesNotExistYet)
{
    LinkedFolders f;
    // A ".." after a link steps up from the link's target: link/escape/../snap.zip goes to
    // outside, then to its parent, and ends as snap.zip beside real, not in it. After a missing
    // name, ".." just cancels that name.
    const struct {
        QString path, resolved;
    } cases[] = {
        {f.link + "/snap.zip", f.real + "/snap.zip"},
        {f.link + "/sub/../snap.zip", f.real + "/snap.zip"},
        {f.link + "/sub/", f.real + "/sub"},
        {f.link + "/coming.zip", f.real + "/coming.zip"},
        {f.link + "/not/yet/there.zip", f.real + "/not/yet/there.zip"},
        {f.link + "/missing/../coming.zip", f.real + "/coming.zip"},
        {f.real + "/escape/x", f.outside + "/x"},
        {f.link + "/escape/../snap.zip", QDir::cleanPath(f.outside + "/../snap.zip")},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(resolvedPath(c.path).toStdString(), c.resolved.toStdString()) << c.path.toStdString();
    EXPECT_EQ(resolvedPath("relative/x"), resolvedPath(QDir::currentPath() + "/relative/x"));
}

TEST(PathForms, InsideAFolderWhicheverFormEachNames)
{
    LinkedFolders f;
    // A folder is not inside itself, and an empty path or folder gives false. The "2/x" case
    // begins with the same letters as real but names a sibling, so a bare prefix comparison would
    // get it wrong.
    const struct {
        QString path, folder;
        bool inside;
    } cases[] = {
        {f.real + "/snap.zip", f.link, true},
        {f.link + "/snap.zip", f.real, true},
        {f.link + "/coming.zip", f.real + "/", true},
        {f.real + "/not/yet/there.zip", f.link, true},
        {f.link + "/sub/x", f.link + "/sub", true},
        {f.link, f.real, false},
        {f.real + "/escape/x", f.link, false},
        {f.link + "/../outside/x", f.real, false},
        {f.real + "/escape/../snap.zip", f.real, false},
        {f.real + "2/x", f.real, false},
        {f.real + "/x", "", false},
        {"", f.real, false},
        {f.real, "/", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isInsideFolder(c.path, c.folder), c.inside) << c.path.toStdString() << " in " << c.folder.toStdString();
    EXPECT_TRUE(isSamePath(f.link + "/snap.zip", f.real + "/./snap.zip"));
    // Neither file exists; the two match because the existing part of each path resolves to the
    // same folder.
    EXPECT_TRUE(isSamePath(f.link + "/new", f.real + "/new"));
    EXPECT_FALSE(isSamePath(f.real + "/escape", f.real + "/escape2"));
    // Two empty paths name no file, so they do not count as the same one.
    EXPECT_FALSE(isSamePath("", ""));
}
