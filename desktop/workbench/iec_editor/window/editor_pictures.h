// The pictures of the program editor: those of the element palette by the image numbers that its items carry, the
// picture of a page's tab and that of the status bar's mouse position. They are drawn from the editor's own icon
// files and made once.
#pragma once

#include <QIcon>

namespace velmora {

// The image numbers of the palette's pages, beside those that its items carry.
inline constexpr int kPalettePageImage = 4;
inline constexpr int kPaletteOpenPageImage = 5;

// The palette's picture of an image number; a page shows the open folder while it is selected. None for a number
// without a picture.
QIcon PaletteImage(int normal, int selected);
QIcon PaletteSelectNoneImage();
QIcon EditorTabImage();
QIcon MousePositionImage();

class TImageList;
// The three 16 x 16 breakpoint marks of a diagram's elements: set, set where the run stopped, set where no code runs.
void DrawFbdExecImages(TImageList& images);
// The five marks of a text page's gutter, in the order of the text control's: a line with a debug point, a breakpoint,
// a breakpoint switched off, none, the current line. Their width sets the gutter's.
void DrawStExecImages(TImageList& images);
// The ten bookmarks of a text page, numbered 1 to 9 and 0.
void DrawStBookmarkImages(TImageList& images);

}  // namespace velmora
