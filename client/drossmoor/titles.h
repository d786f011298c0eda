// The product's name on the client's windows.
//
// Glossary
//   WindowTitle      title of the client window: "Drossmoor", plus " Singleplayer" when the
//                    engine's singleplayer mode was on at the first call (decided once)
//   ShowUserMessage  modal message box, caption "Drossmoor", OK only; text is UTF-8
#pragma once

const char* WindowTitle();
void ShowUserMessage(const char* text);
