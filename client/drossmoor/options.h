// The client's options and the UI-scale state.
//
// Glossary
//   LoadClientOptions    reads every option once at start-up (config files, then command line)
//   RealScreenWidth/Height  the window in real (physical) pixels, 100 to 30000
//   UiScale              effective UI scale in percent, 100 to 400; `GameOpt.ScreenWidth/Height`
//                        (interface pixels) = real size * 100 / UiScale
//   UiScaleConfigured    "UiScale" exactly as the configuration files gave it (0 when absent)
//   DrossmoorGraphics    true: the remastered art; false: the classic art
//   ResetClientOptions   all of the above back to their values before LoadClientOptions runs
// All are written only by LoadClientOptions, before any other thread exists (and by
// ResetClientOptions, which only tests call between cases).
#pragma once

extern int RealScreenWidth;
extern int RealScreenHeight;
extern int UiScale;
extern int UiScaleConfigured;
extern bool DrossmoorGraphics;

void LoadClientOptions();
void ResetClientOptions();
