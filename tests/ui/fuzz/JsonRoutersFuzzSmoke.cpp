// Without libFuzzer: mutations of a few well-formed inputs through the same target.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

// Drives the fuzz target from an ordinary main: picks a seed, applies up to three one-byte
// mutations, puts a selector byte in front and calls the target in this process. The target's
// return value is ignored, so a failure shows only as the process dying; reaching the end returns
// 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::string seeds[] = {
        R"({"uid":"u1","user_id":"a","user_name":"Ann","extend":{"bid":42}})",
        R"({"uid":12345,"extend":{"bid":"99999999999999999999999"}})",
        R"({"methodName":"onMessage","data":{"count":2147483647},"callbackId":"1"})",
        R"({"methodName":"imagePreview","data":{"urls":["file:///x","data:,x",7],"index":-9}})",
        R"({"methodName":"chatMute","data":{"operation":"addToBlackList","uids":[null]}})",
        R"({"methodName":"onSomethingChanged","data":{"title":{}}})",
        R"({"methodName":"DELAYGROUP","data":{"delay":"x"},"callbackId":"7","result":"{}"})",
        R"({"methodName":"listParticipant","data":{"pids":[1,{}]},"callbackId":"","result":7})",
        R"({"methodName":"assignGroup","data":{"gid":1e308,"pid":[]},"callbackId":"9"})",
        R"({"to":"others","action":"notification","data":{"id":"QA_ID","component":"qa","senderId":"x"}})",
        R"({"to":7,"action":[],"data":{"id":{"a":1},"component":null}})",
        // Nested past every reader's limit: refused, never recursed into.
        R"({"methodName":"onMessage","data":)" + std::string(5000, '[') + std::string(5000, ']') + "}",
        std::string(10000, '{'),
    };
    // The fixed seed makes each run with the same count replay the same inputs, so a failure comes
    // back at the same iteration.
    std::mt19937 rng(2912);
    for (int i = 0; i < runs; ++i) {
        std::string s = seeds[rng() % std::size(seeds)];
        for (int m = rng() % 4; m > 0; --m) {
            // May equal s.size(): an insert there appends, while the erase and overwrite cases
            // need an existing byte and skip it.
            const std::size_t at = rng() % (s.size() + 1);
            switch (rng() % 3) {
                case 0:
                    s.insert(at, 1, static_cast<char>(rng()));
                    break;
                case 1:
                    if (at < s.size()) s.erase(at, 1);
                    break;
                default:
                    if (at < s.size()) s[at] = static_cast<char>(rng());
                    break;
            }
        }
        // Half the runs go where their seed belongs: bridge calls to the chat or the breakout page.
        const bool call = s.find("method") != std::string::npos;
        // The directed half uses only 0, 1 and 5; other variants, such as 3 for custom messages or
        // 13 for a failed breakout outcome, need the random byte.
        s.insert(s.begin(), static_cast<char>(rng() % 2 == 0 ? (call ? (rng() % 2 ? 1 : 5) : 0) : rng()));
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    }
    return 0;
}
