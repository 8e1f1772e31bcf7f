// Stands in for the log-upload helper: appends its arguments, one per line, and an end marker to the
// file named by ZUV_TRAILPOST_RECORD.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const char* path = std::getenv("ZUV_TRAILPOST_RECORD");
    if (!path)
        return 2;
    FILE* f = std::fopen(path, "a");
    if (!f)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    std::fprintf(f, "--end--\n");
    std::fclose(f);
    return 0;
}
