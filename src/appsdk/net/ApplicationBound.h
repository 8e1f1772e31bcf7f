#pragma once

// For network managers whose owner may outlive the application (the pre-meeting window and what
// it holds, a meeting window still open at quit, a page's request that has no owner): the manager
// goes with the application, aborting what it still has out without telling
// anybody, instead of finishing on its thread after the application has gone.

class QNetworkAccessManager;

namespace ApplicationBound {

void endWithApplication(QNetworkAccessManager* manager);

}  // namespace ApplicationBound
