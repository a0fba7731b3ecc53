#include "ui/GPManager.h"

#include "engine/core/Fields.h"
#include "engine/ui/Widgets.h"
#include "ui/SceneEdits.h"

namespace cf {

void GPManager::configure(const Fields& f) { debugText = f.component<Text>("debugText"); }

void GPManager::awake() {
    // The service may answer after this scene is gone.
    service_->signIn([self = Ref<GPManager>(this)](bool success) {
        if (GPManager* manager = self.get()) manager->signedIn(success);
    });
}

void GPManager::signedIn(bool success) {
    Authenticated = success;
    setText(debugText, success ? "SUCCESS" : "FAIL");
}

} // namespace cf
