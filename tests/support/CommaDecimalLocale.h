#pragma once

// A German numeric locale (decimal comma) on the calling thread, for as long as the object
// lives. The program runs under the user's locale (QCoreApplication takes it from the
// environment), so text written for a machine must not follow it. The locale is compiled once
// per process with localedef into a temporary folder; active() is false where that fails.

#include <locale.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace zuv::test {

class CommaDecimalLocale {
public:
    CommaDecimalLocale()
    {
        if (folder().path.empty()) return;
        // glibc keeps the locale path it parses here for the process's life: no leak of ours.
#ifdef __SANITIZE_ADDRESS__
        __lsan_disable();
#endif
        m_locale = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
#ifdef __SANITIZE_ADDRESS__
        __lsan_enable();
#endif
        if (m_locale) m_previous = uselocale(m_locale);
    }
    ~CommaDecimalLocale()
    {
        if (!m_locale) return;
        uselocale(m_previous);
        freelocale(m_locale);
    }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool active() const { return m_locale != nullptr; }

private:
    struct Folder {
        std::string path;
        Folder()
        {
            std::error_code ec;
            const auto dir =
                std::filesystem::temp_directory_path(ec) / ("zuv-comma-locale-" + std::to_string(::getpid()));
            std::filesystem::create_directories(dir, ec);
            if (ec) return;
            const std::string command =
                "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0) {
                std::filesystem::remove_all(dir, ec);
                return;
            }
            path = dir.string();
            ::setenv("LOCPATH", path.c_str(), 1);
        }
        ~Folder()
        {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder& folder()
    {
        static const Folder made;
        return made;
    }

    locale_t m_locale = nullptr;
    locale_t m_previous = nullptr;
};

}  // namespace zuv::test
