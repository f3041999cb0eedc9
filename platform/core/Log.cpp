/*
 * Copies each log line into the current capture, if there is one, and then prints it to stderr
 * unless that capture has echo off. Writers and captures share one mutex and one pointer to the
 * current capture. Each capture remembers the one it replaced, so nested captures form a stack
 * that unwinds as they are destroyed.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
// Built on first use, so code that logs during static initialisation already finds a constructed
// mutex.
std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
LogCapture* g_capture = nullptr;
}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

namespace log {
void Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(LogMutex());
    bool echo = true;
    if (g_capture) {
        g_capture->m_lines.push_back({level, std::string(text)});
        echo = g_capture->m_echo;
    }
    if (echo) {
        // A string_view need not end in a null, so the precision bounds the print. A warning "low"
        // prints as "[warning] low".
        std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
    }
}
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }
}  // namespace log

LogCapture::LogCapture() {
    std::lock_guard lock(LogMutex());
    m_previous = g_capture;
    g_capture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(LogMutex());
    // Captures must end in the reverse order of their creation, because this reinstates whichever
    // one was current when this began.
    g_capture = m_previous;
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(LogMutex());
    return m_lines;
}

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(LogMutex());
    int n = 0;
    for (const Line& l : m_lines) n += l.text == text;
    return n;
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
    std::lock_guard lock(LogMutex());
    int n = 0;
    for (const Line& l : m_lines) n += l.level == level && l.text == text;
    return n;
}

int LogCapture::CountLevel(LogLevel level) const {
    std::lock_guard lock(LogMutex());
    int n = 0;
    for (const Line& l : m_lines) n += l.level == level;
    return n;
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(LogMutex());
    for (const Line& l : m_lines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

void LogCapture::Clear() {
    std::lock_guard lock(LogMutex());
    m_lines.clear();
}

}  // namespace engine
