// What the lower layers show and ask while they work, without deciding
// whether there is a screen to do it on. The editor installs the screen's
// versions while it runs (editor/entry.h); without them the text versions
// run: a notice goes to standard error, a question is answered yes (there
// is nobody to ask: as in expert mode), and the busy line, the progress
// boxes and the counters show nothing. Callers write to the log what they
// report themselves, so that the log reads the same either way.
#pragma once

struct NoticeHooks {
  // A notice of one or two lines (line2 may be null) the user must see.
  void (*notice)(const char* line1, const char* line2);
  // A question of one or two lines (line2 may be null); true for yes.
  bool (*question)(const char* line1, const char* line2);
  // One line saying what is being done ("Saving data to ..."), alone.
  void (*busy)(const char* text);
  // Makes room for the progress boxes that follow.
  void (*clearForProgress)();
  // A titled progress meter at top (0, 80, 160: one below the other),
  // empty, and the part of it that is done.
  void (*progressBox)(int top, const char* title);
  void (*progressMeter)(int top, float fraction);
  // A box of one or two counter lines at top (line2 may be null); with
  // meter >= 0, the meter of the progress box at 0 as well.
  void (*counters)(int top, const char* line1, const char* line2, float meter);
  // Takes the notice shown last off the screen: before the next of a
  // series of notices with nothing redrawn between them, so that a smaller
  // one does not leave the edges of the one before it showing.
  void (*clearNotice)();
};

// The text versions.
extern const NoticeHooks TextNotices;
// Installs hooks, a null member standing for its text version; returns
// the hooks installed until now, for putting them back.
NoticeHooks InstallNoticeHooks(const NoticeHooks& hooks);

// Through the installed hooks.
void Notify(const char* line1, const char* line2);
bool AskUser(const char* line1, const char* line2);
void ShowBusy(const char* text);
void ClearForProgress();
void ShowProgressBox(int top, const char* title);
void SetProgressMeter(int top, float fraction);
void ShowCounters(int top, const char* line1, const char* line2, float meter = -1.0f);
void ClearNotice();
// False while the counters show nothing (the text versions), so that a
// caller need not format lines for nobody.
bool CountersShown();
