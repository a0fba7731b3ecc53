#pragma once

namespace cf {

class Scene;

// Tells the player that a purchase or a reward could not be saved (and so did not happen):
// shows the scene's "SaveNotice" panel, which its OK control closes; the game goes on.
void showSaveFailedNotice(Scene& scene);

} // namespace cf
