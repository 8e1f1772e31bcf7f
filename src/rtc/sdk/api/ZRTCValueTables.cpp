/*
 * Converts codec, source and track-kind numbers between the object level and the native level, and
 * turns native exceptions into errors. Each pair of Native…/Object… functions shares one
 * compile-time table, so both directions accept the same numbers. Track kinds use range checks
 * instead, because their unknown values differ between the two levels.
 */
#include "ZRTCValueTables.h"

#include <array>
#include <utility>

#include "ZRTCError.h"

namespace zuv::rtc::api {

namespace {

// Object value -> native value; the object and native numbers coincide, the tables only decide
// which values exist.
template <std::size_t N>
struct ValueTable {
    std::array<std::pair<std::int32_t, std::int32_t>, N> pairs;
    std::int32_t unknown;

    std::int32_t toNative(std::int32_t value) const
    {
        for (const auto& [object, native] : pairs) {
            if (object == value) return native;
        }
        // Table entries start at 1, so 0 cannot be mistaken for a real native value; an unset 0
        // and an out-of-range 42 both end here.
        return 0;
    }
    std::int32_t toObject(std::int32_t value) const
    {
        for (const auto& [object, native] : pairs) {
            if (native == value) return object;
        }
        return unknown;
    }
};

// Pairs 1..N with themselves: N = 4 gives {1,1} to {4,4}. The fallback is separate and may lie
// outside the pairs.
template <std::size_t N>
constexpr ValueTable<N> identity(std::int32_t unknown)
{
    ValueTable<N> table{};
    for (std::size_t i = 0; i < N; ++i) table.pairs[i] = {std::int32_t(i + 1), std::int32_t(i + 1)};
    table.unknown = unknown;
    return table;
}

constexpr auto kAudioCodecs = identity<10>(10);
// Unknown (5) has no pair here: object 5 becomes native 0, while native 5 still becomes object 5
// through the fallback. In the other three tables the unknown value is a pair and maps to itself.
constexpr auto kVideoCodecs = identity<4>(5);
constexpr auto kAudioSources = identity<5>(5);
constexpr auto kVideoSources = identity<6>(6);

}  // namespace

std::int32_t NativeAudioCodecValue(ZRTCAudioCodec value)
{
    return kAudioCodecs.toNative(value);
}
std::int32_t NativeVideoCodecValue(ZRTCVideoCodec value)
{
    return kVideoCodecs.toNative(value);
}
std::int32_t NativeAudioSourceValue(ZRTCAudioSource value)
{
    return kAudioSources.toNative(value);
}
std::int32_t NativeVideoSourceValue(ZRTCVideoSource value)
{
    return kVideoSources.toNative(value);
}
ZRTCAudioCodec ObjectAudioCodecValue(std::int32_t native)
{
    return kAudioCodecs.toObject(native);
}
ZRTCVideoCodec ObjectVideoCodecValue(std::int32_t native)
{
    return kVideoCodecs.toObject(native);
}
ZRTCAudioSource ObjectAudioSourceValue(std::int32_t native)
{
    return kAudioSources.toObject(native);
}
ZRTCVideoSource ObjectVideoSourceValue(std::int32_t native)
{
    return kVideoSources.toObject(native);
}

base::TrackKind ZRTCTrackKindConverter::cppTrackKindForObjcTrackKind(std::int64_t kind)
{
    // The range is tested on the full 64-bit number, before the cast narrows it to the enum's 32
    // bits.
    if (kind >= 1 && kind <= 3) return static_cast<base::TrackKind>(kind);
    return base::TrackKind::kUnknown;
}

ZRTCTrackKind ZRTCTrackKindConverter::objcTrackKindForCppTrackKind(base::TrackKind kind)
{
    const auto value = static_cast<std::int32_t>(kind);
    // Native unknown is 4 and object unknown is 0, so a plain cast would yield an undeclared
    // object kind; 4 falls through to the return below.
    if (value >= 1 && value <= 3) return static_cast<ZRTCTrackKind>(value);
    return ZRTCTrackKind::kUnknown;
}

ZRTCError ZRTCErrorFromException(const base::Exception& exception)
{
    return ZRTCError{kZRTCErrorDomain, exception.Type(), exception.Message()};
}

}  // namespace zuv::rtc::api
