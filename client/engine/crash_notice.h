// The text the engine's crash handler shows the user, in English or, once switched, Russian.
//
// Glossary
//   SetCrashNoticeRussian  switches the notice to Russian for the rest of the run
//   CrashNoticeIsRussian   whether it was switched
//   CrashNoticeText        the notice in the current language, UTF-8
#pragma once

void SetCrashNoticeRussian();
bool CrashNoticeIsRussian();
const char* CrashNoticeText();
