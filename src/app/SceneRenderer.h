// The renderer of the window's scene, chosen once per process before the first window.
#pragma once

namespace tavik {

// Qt Quick's software renderer where no graphics processor can draw, else Qt's default; a renderer that the user
// chose through Qt's environment stays.
void chooseSceneRenderer();

} // namespace tavik
