// The notice hooks and their text versions (shell/notices.h).
#include "services/notices.h"

#include <cstdio>

namespace {

void TextNotice(const char* line1, const char* line2) {
  if (line2)
    std::fprintf(stderr, "%s %s\n", line1, line2);
  else
    std::fprintf(stderr, "%s\n", line1);
}
bool TextQuestion(const char*, const char*) { return true; }
void TextBusy(const char*) {}
void TextClear() {}
void TextProgressBox(int, const char*) {}
void TextProgressMeter(int, float) {}
void TextCounters(int, const char*, const char*, float) {}
void TextClearNotice() {}


template <typename Hook> void Take(Hook& to, Hook from, Hook text) { to = from ? from : text; }

}  // namespace

constexpr NoticeHooks TextNotices = {TextNotice, TextQuestion, TextBusy, TextClear, TextProgressBox,
                                     TextProgressMeter, TextCounters, TextClearNotice};

namespace {
NoticeHooks Installed = TextNotices;
}  // namespace

NoticeHooks InstallNoticeHooks(const NoticeHooks& hooks) {
  const NoticeHooks before = Installed;
  Take(Installed.notice, hooks.notice, TextNotice);
  Take(Installed.question, hooks.question, TextQuestion);
  Take(Installed.busy, hooks.busy, TextBusy);
  Take(Installed.clearForProgress, hooks.clearForProgress, TextClear);
  Take(Installed.progressBox, hooks.progressBox, TextProgressBox);
  Take(Installed.progressMeter, hooks.progressMeter, TextProgressMeter);
  Take(Installed.counters, hooks.counters, TextCounters);
  Take(Installed.clearNotice, hooks.clearNotice, TextClearNotice);
  return before;
}

void Notify(const char* line1, const char* line2) { Installed.notice(line1, line2); }
bool AskUser(const char* line1, const char* line2) { return Installed.question(line1, line2); }
void ShowBusy(const char* text) { Installed.busy(text); }
void ClearForProgress() { Installed.clearForProgress(); }
void ShowProgressBox(int top, const char* title) { Installed.progressBox(top, title); }
void SetProgressMeter(int top, float fraction) { Installed.progressMeter(top, fraction); }
void ShowCounters(int top, const char* line1, const char* line2, float meter) {
  Installed.counters(top, line1, line2, meter);
}
void ClearNotice() { Installed.clearNotice(); }
bool CountersShown() { return Installed.counters != TextCounters; }
