/*
 * Keeps one process-wide flag, English until set and never cleared here, that picks between two
 * fixed texts.
 */
#include "engine/crash_notice.h"

namespace {
bool russian = false;
}

void SetCrashNoticeRussian()
{
    russian = true;
}

bool CrashNoticeIsRussian()
{
    return russian;
}

const char* CrashNoticeText()
{
    if (russian)
        return "Программа аварийно завершилась. Отчёт об ошибке записан в файл журнала.";
    return "The program has crashed. An error report was written to the log file.";
}
