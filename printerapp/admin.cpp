/*
 * Decides whether a client may administer the application. SetAdministration stores the PAM
 * service and group names in globals that AuthorizeAdministrator and its helpers read without a
 * lock. With no service name the client's address alone decides. Otherwise the Basic credentials
 * are decoded, Authenticate checks them through PAM, and IsAdministrator then looks at the user's
 * groups. A failed login gives UNAUTHORIZED, so the client may ask again; a good login without the
 * rights gives FORBIDDEN.
 */
#include "admin.h"

#include "job_secrets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <security/pam_appl.h>
#include <string_view>
#include <vector>

namespace qzapp {

namespace {

std::string gAuthService;
std::string gAdminGroup = "lpadmin";

struct Login {
    const char *password;
};

// Answers every password prompt of the PAM modules with the password that was sent.
int Conversation(int count, const pam_message **messages, pam_response **responses, void *data) {
    // PAM releases the array and each answer with free(), so both must come from malloc's family.
    // The zero fill leaves a null answer for messages that are not prompts.
    auto *replies = static_cast<pam_response *>(std::calloc(count, sizeof(pam_response)));
    if (replies == nullptr)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i)
        if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF ||
            messages[i]->msg_style == PAM_PROMPT_ECHO_ON)
            replies[i].resp = strdup(static_cast<Login *>(data)->password);
    *responses = replies;
    return PAM_SUCCESS;
}

bool Authenticate(const std::string &user, const std::string &password, const char *host) {
    Login login{password.c_str()};
    // PAM keeps the pointer to the login data, which lives on this stack frame, so pam_end has to
    // run before the function returns.
    const pam_conv conversation{Conversation, &login};
    pam_handle_t *pam = nullptr;
    int status = pam_start(gAuthService.c_str(), user.c_str(), &conversation, &pam);
    if (status == PAM_SUCCESS && host != nullptr)
        status = pam_set_item(pam, PAM_RHOST, host);
    if (status == PAM_SUCCESS)
        status = pam_authenticate(pam, PAM_SILENT);
    // A correct password is not enough: this step refuses accounts that are expired or otherwise
    // barred from logging in.
    if (status == PAM_SUCCESS)
        status = pam_acct_mgmt(pam, PAM_SILENT);
    if (pam != nullptr)
        pam_end(pam, status);
    return status == PAM_SUCCESS;
}

// Root, or a member of the administrator group (primary or supplementary).
bool IsAdministrator(const std::string &user) {
    passwd entry{}, *found = nullptr;
    // The strings of the entry are stored in this buffer. An entry too large for it makes the
    // lookup fail, which counts as not being an administrator.
    std::vector<char> buffer(16384);
    if (getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr)
        return false;
    if (entry.pw_uid == 0)
        return true;
    group groupEntry{}, *groupFound = nullptr;
    std::vector<char> groupBuffer(16384);
    if (getgrnam_r(gAdminGroup.c_str(), &groupEntry, groupBuffer.data(), groupBuffer.size(),
                   &groupFound) != 0 ||
        groupFound == nullptr)
        return false;
    // The count goes in as the room available and comes back as the number needed. For a user in
    // 70 groups the first call fails and sets 70, and the second call then has room.
    int count = 64;
    std::vector<gid_t> groups(count);
    if (getgrouplist(user.c_str(), entry.pw_gid, groups.data(), &count) < 0) {
        groups.resize(count);
        if (getgrouplist(user.c_str(), entry.pw_gid, groups.data(), &count) < 0)
            return false;
    }
    // Cuts off the unused, zero-filled tail, which would otherwise match a group whose id is 0.
    groups.resize(count);
    return std::ranges::find(groups, groupEntry.gr_gid) != groups.end();
}

} // namespace

void SetAdministration(const std::string &authService, const std::string &adminGroup) {
    gAuthService = authService;
    gAdminGroup = adminGroup.empty() ? "lpadmin" : adminGroup;
}

http_status_t AuthorizeAdministrator(pappl_client_t *client) {
    http_t *http = papplClientGetHTTP(client);
    if (gAuthService.empty())
        return httpAddrLocalhost(httpGetAddress(http)) ? HTTP_STATUS_CONTINUE
                                                       : HTTP_STATUS_FORBIDDEN;
    const char *header = httpGetField(http, HTTP_FIELD_AUTHORIZATION);
    if (header == nullptr || std::strncmp(header, "Basic ", 6) != 0)
        return HTTP_STATUS_UNAUTHORIZED;
    header += 6;
    while (*header == ' ')
        ++header;
    // Base64 turns four characters into three bytes, so the header's length is ample room. "YTpi"
    // gets a buffer of 5, and the length comes back as 3 for "a:b".
    std::string decoded(std::strlen(header) + 1, '\0');
    int length = static_cast<int>(decoded.size());
    httpDecode64_2(decoded.data(), &length, header);
    decoded.resize(static_cast<std::size_t>(std::max(length, 0)));
    // Only the first colon separates, so a password may contain more: "bob:a:b" is user "bob" with
    // password "a:b".
    const std::size_t colon = decoded.find(':');
    // A user name goes to PAM and the log: printable ASCII only.
    const bool printable =
        std::all_of(decoded.begin(), decoded.begin() + (colon == std::string::npos ? 0 : colon),
                    [](char c) { return c > ' ' && c < 0x7f; });
    if (colon == std::string::npos || colon == 0 || !printable) {
        Wipe(decoded);
        return HTTP_STATUS_UNAUTHORIZED;
    }
    const std::string user = decoded.substr(0, colon);
    std::string password = decoded.substr(colon + 1);
    Wipe(decoded);
    const bool authenticated = Authenticate(user, password, papplClientGetHostName(client));
    Wipe(password);
    if (!authenticated) {
        papplLogClient(client, PAPPL_LOGLEVEL_WARN, "Login of \"%s\" failed.", user.c_str());
        return HTTP_STATUS_UNAUTHORIZED;
    }
    if (!IsAdministrator(user)) {
        papplLogClient(client, PAPPL_LOGLEVEL_WARN,
                       "\"%s\" is not an administrator (root or a member of \"%s\").", user.c_str(),
                       gAdminGroup.c_str());
        return HTTP_STATUS_FORBIDDEN;
    }
    papplClientSetUsername(client, user.c_str());
    return HTTP_STATUS_CONTINUE;
}

} // namespace qzapp
