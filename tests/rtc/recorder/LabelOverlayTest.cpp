/*
 * Checks that FFmpeg's filter library enters the process with the first label drawn, by probing
 * the loader before and after. The checks depend on their order, since a draw anywhere earlier in
 * this process would spoil the first two.
 */
#include "FFmpegDrawText.h"
#include "TestPicture.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <libavfilter/version.h>

#include <string>
#include <vector>

using namespace zuv::recorder;

namespace {

bool filterLibraryLoaded()
{
    const std::string file = "libavfilter.so." + std::to_string(LIBAVFILTER_VERSION_MAJOR);
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so the probe itself does
    // not load it.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);  // drops only the reference just taken
    return handle != nullptr;
}

}  // namespace

// This program links the recorder but not the filter library, as the client does.
TEST(LabelOverlay, TheFilterLibraryIsOpenedByTheFirstLabelDrawnNotBefore)
{
    EXPECT_FALSE(filterLibraryLoaded()) << "loaded with the program";
    {
        // Its scope ends before the next check, which thus covers the destructor too.
        FFmpegDrawText unused;
        unused.setEnabled(true);
        unused.addText("text=A:x=1:y=1");
    }
    EXPECT_FALSE(filterLibraryLoaded()) << "an overlay that drew nothing opened it";

    test::Picture picture(160, 48);
    FFmpegDrawText text;
    text.setEnabled(true);
    text.addText("text=A:x=1:y=1");
    ASSERT_TRUE(text.drawFrame(&picture.buffer));
    EXPECT_TRUE(filterLibraryLoaded());
    int bright = 0;
    for (std::uint8_t p : picture.y) bright += p > 100;
    EXPECT_GT(bright, 20) << "the label is drawn";
}
