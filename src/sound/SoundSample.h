#pragma once

namespace SoundEngineDetails {

// The interface sounds that SoundEngine::PlayInterfaceSound plays, by number:
// ClickDown plays "Sounds\Menu\Button_Click_13.wav" and each next value the
// click numbered one lower, down to Sample01 ("Button_Click_01.wav");
// SampleNone plays nothing. Scripts name them through "SoundSample", and
// buttons keep one for their press.
enum SOUND_SAMPLE : int {
    SampleNone = -1,
    ClickDown = 0,
    ClickUp,
    Sample11,
    Sample10,
    Sample09,
    Sample08,
    Sample07,
    Sample06,
    Sample05,
    Sample04,
    Sample03,
    Sample02,
    Sample01,
};

} // namespace SoundEngineDetails
