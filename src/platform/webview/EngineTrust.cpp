// NSS's headers name struct members after Qt's keywords: no Qt header here.
#include "EngineTrust.h"

#include <cert.h>
#include <certdb.h>
#include <nss.h>

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuv::platform {

namespace {

std::string homeDir()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

// The web engine starts NSS with the user's shared database, ~/.pki/nssdb, and without one when
// that fails; a second start in the process changes nothing. Started here the same way, the
// engine finds what it would have opened itself.
bool ensureNss()
{
    if (NSS_IsInitialized())
        return true;
    const std::string home = homeDir();
    if (!home.empty()) {
        const std::string pki = home + "/.pki", db = pki + "/nssdb";
        for (const std::string& dir : {pki, db})
            if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
                break;
        if (NSS_InitReadWrite(("sql:" + db).c_str()) == SECSuccess)
            return true;
    }
    return NSS_NoDB_Init(nullptr) == SECSuccess;
}

} // namespace

bool trustAuthoritiesInEngine(const std::vector<std::string>& derCertificates)
{
    if (derCertificates.empty() || !ensureNss())
        return false;
    bool taken = false;
    for (const std::string& der : derCertificates) {
        SECItem item{siBuffer, reinterpret_cast<unsigned char*>(const_cast<char*>(der.data())),
                     static_cast<unsigned int>(der.size())};
        CERTCertificate* cert = CERT_NewTempCertificate(CERT_GetDefaultCertDB(), &item, nullptr, PR_FALSE, PR_TRUE);
        if (!cert)
            continue;
        CERTCertTrust trust{CERTDB_TRUSTED_CA | CERTDB_VALID_CA, 0, 0};
        taken = CERT_ChangeCertTrust(CERT_GetDefaultCertDB(), cert, &trust) == SECSuccess || taken;
        // A temporary certificate lives while it is referenced: this reference is kept for the
        // process's life.
        static std::vector<CERTCertificate*> kept;
        kept.push_back(cert);
    }
    return taken;
}

} // namespace zuv::platform
