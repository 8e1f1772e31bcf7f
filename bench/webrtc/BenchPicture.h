#pragma once

#include "platform/media/VideoFrame.h"

namespace zuv::bench {

// The benchmark picture: a bright 16-pixel bar moving 8 pixels per frame over a panning
// noise texture, real coding work and still findable. The reference peers make the same
// bytes (tools/servers/peer/texture.js); both cycle through kPictureCount pictures, where
// the texture pans round without a seam (no scene cut for the encoders).
constexpr int kPictureCount = 128;
media::VideoFrame benchPicture(int width, int height, int index);
// The bar's column in the frameIndex-th picture of a stream of bench pictures: they cycle, so
// the bar starts again from the left every kPictureCount frames.
int benchPictureBar(int width, int frameIndex);

// Camera-like content: a soft-textured room that sways by fractions of a pixel, a person
// moving in front of it, and the sensor's noise, new in every picture. The motion repeats
// every kPictureCount pictures, so they cycle without a cut.
media::VideoFrame naturalPicture(int width, int height, int index);

// A shared screen: a window of dark text on a light page under a coloured title bar, the
// page scrolled by a few lines every two seconds, and a pointer moving over it.
media::VideoFrame screenPicture(int width, int height, int index);

}  // namespace zuv::bench
