#pragma once

// For network managers whose owner lives until the process ends (the pre-meeting window and what
// it holds): the manager goes with the application, aborting what it still has out without telling
// anybody, instead of finishing on its thread after the application has gone.

class QNetworkAccessManager;

namespace ApplicationBound {

void endWithApplication(QNetworkAccessManager* manager);

}  // namespace ApplicationBound
