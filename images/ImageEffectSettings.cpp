/*
 * Moves an image's transition and animation settings between the struct's members and numbered
 * integer and double variables of its record. Save and Load go through the same ids in the same
 * order, so a setting added to one has to be added to the other.
 */
#include "images/ImageEffectSettings.h"

#include "store/DataChunk.h"

namespace {
constexpr int kTransitionEffect = 200001;
constexpr int kTransitionDirection = 200002;
constexpr int kTransitionDuration = 200003;
constexpr int kTransitionMode = 200004;
// The animation values take consecutive ids from here: 205001 for index 0 up to 205007 for index
// 6.
constexpr int kAnimationFirst = 205001; // start delay ... tick interval
} // namespace

void ImageEffectSettings::Save(CDataChunk& record) const
{
    record.SetInt(kTransitionEffect, transition.nEffect);
    record.SetInt(kTransitionDirection, transition.nDirection);
    record.SetDouble(kTransitionDuration, transition.dDuration);
    record.SetInt(kTransitionMode, transition.nMode);
    // The order of this list is the stored format. The step, at index 5, goes to 205006;
    // reordering the list here or in Load would make existing records read into the wrong members.
    const int values[7] = {animation.nStartDelay,  animation.nVisibleTime, animation.nRepeatPause,
                           animation.nEntryMotion, animation.nExitMotion,  animation.nStep,
                           animation.nTickInterval};
    for (int i = 0; i < 7; ++i)
        record.SetInt(kAnimationFirst + i, values[i]);
}

void ImageEffectSettings::Load(CDataChunk& record)
{
    record.GetInt(kTransitionEffect, transition.nEffect);
    record.GetInt(kTransitionDirection, transition.nDirection);
    record.GetDouble(kTransitionDuration, transition.dDuration);
    record.GetInt(kTransitionMode, transition.nMode);
    int* values[7] = {&animation.nStartDelay,  &animation.nVisibleTime, &animation.nRepeatPause,
                      &animation.nEntryMotion, &animation.nExitMotion,  &animation.nStep,
                      &animation.nTickInterval};
    for (int i = 0; i < 7; ++i)
        record.GetInt(kAnimationFirst + i, *values[i]);
}
