#pragma once

class QWidget;

/// The window as it stands on the screen, against the window drawn afresh:
/// whether they are the same pixels.
bool screen_matches_fresh_render(QWidget &window);
