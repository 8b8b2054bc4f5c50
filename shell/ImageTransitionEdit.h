// The Transition command of a picture: the Edit Effect dialog of the
// presentation code on the picture's own transition. The program installs
// it as the pictures' transition editor at start-up.
#pragma once

struct ImageTransition;
class CImage;

// IDOK when the author accepted a change (effect, direction, random mode;
// the duration is kept), IDCANCEL otherwise.
int EditImageTransition(CImage& image, ImageTransition& transition);
