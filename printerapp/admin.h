// Who may administer the application (its settings pages, ours included, and IPP
// administration). Without an authentication service: anyone on this host, nobody from
// elsewhere, as PAPPL has it. With one: a user who logs in with HTTP Basic, checked by PAM,
// who is root or a member of the administrator group; PAPPL has remote clients switch to TLS
// before they are asked.
#pragma once

#include <pappl/pappl.h>
#include <string>

namespace qzapp {

// Set once before the server starts. An empty group means "lpadmin".
void SetAdministration(const std::string &authService, const std::string &adminGroup);

// HTTP_STATUS_CONTINUE, or the answer to send: UNAUTHORIZED (log in), FORBIDDEN.
[[nodiscard]] http_status_t AuthorizeAdministrator(pappl_client_t *client);

} // namespace qzapp
