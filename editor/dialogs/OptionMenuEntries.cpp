#include "OptionMenuEntries.h"

#include "plugin/MakerAddresses.h"
#include "plugin/PresetLibrary.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <fcntl.h>
 #include <spawn.h>
 #include <sys/wait.h>
 #include <unistd.h>
extern char** environ;
#endif

#include <memory>
#include <optional>
#include <vector>

namespace halvorin
{

namespace
{
    bool isWebAddress (const juce::String& target)
    {
        return target.startsWithIgnoreCase ("https://") || target.startsWithIgnoreCase ("http://");
    }

#if JUCE_LINUX || JUCE_BSD
    /** Hands documents and addresses to the desktop's opener and listens for its
        verdict. The target travels as an argument, never as shell text, and a
        document is never run as a program (as a generic opener does with any file
        that has its executable bit, common on shared drives). A short-lived shell
        starts the opener in the background and ends at once, so no child of the host
        is left behind; the background part writes the opener's exit code into a
        pipe that the message thread polls, without ever waiting on it. */
    class DesktopOpener final : private juce::Timer
    {
    public:
        explicit DesktopOpener (int verdictMilliseconds) : verdictTime (verdictMilliseconds) {}

        ~DesktopOpener() override
        {
            stopTimer();
            for (const auto& launch : launches)
                ::close (launch.pipe);
        }

        void open (const juce::String& target, OpenVerdict verdict)
        {
            // in the background: the opener, then its exit code on descriptor 3; the
            // opener and what it starts do not keep the descriptor
            const char* script = isWebAddress (target)
                ? "( { xdg-open \"$1\" || x-www-browser \"$1\"; } </dev/null >/dev/null 2>&1 3>&-; echo $? >&3 2>/dev/null ) &"
                : "( xdg-open \"$1\" </dev/null >/dev/null 2>&1 3>&-; echo $? >&3 2>/dev/null ) &";

            int ends[2] = { -1, -1 };
            if (::pipe2 (ends, O_CLOEXEC) != 0)
                return verdict (false);
            if (ends[1] == 3)
            {
                // a copy onto itself would keep its close-on-exec flag: move it first
                const auto moved = ::fcntl (ends[1], F_DUPFD_CLOEXEC, 4);
                ::close (ends[1]);
                ends[1] = moved;
                if (moved < 0)
                {
                    ::close (ends[0]);
                    return verdict (false);
                }
            }

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_adddup2 (&actions, ends[1], 3); // the copy on 3 stays open across exec
            const char* arguments[] = { "/bin/sh", "-c", script, "sh", target.toRawUTF8(), nullptr };
            pid_t shell = 0;
            const bool started = posix_spawn (&shell, "/bin/sh", &actions, nullptr, const_cast<char* const*> (arguments), environ) == 0;
            posix_spawn_file_actions_destroy (&actions);
            ::close (ends[1]);
            if (! started)
            {
                ::close (ends[0]);
                return verdict (false);
            }
            int status = 0;
            while (waitpid (shell, &status, 0) < 0 && errno == EINTR)
            {
            }
            ::fcntl (ends[0], F_SETFL, ::fcntl (ends[0], F_GETFL) | O_NONBLOCK);
            launches.push_back ({ ends[0], juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (verdictTime), {}, std::move (verdict) });
            if (! isTimerRunning())
                startTimer (pollMilliseconds);
        }

    private:
        static constexpr int pollMilliseconds = 50;

        struct Launch
        {
            int pipe;
            juce::uint32 deadline;
            juce::String said;
            OpenVerdict verdict;
        };

        /** Whether the launch has its verdict, and which. */
        static std::optional<bool> verdictOf (Launch& launch)
        {
            char buffer[16];
            const auto got = ::read (launch.pipe, buffer, sizeof (buffer));
            if (got > 0)
            {
                launch.said += juce::String (juce::CharPointer_UTF8 (buffer), static_cast<size_t> (got));
                if (! launch.said.containsChar ('\n'))
                    return std::nullopt;
                return launch.said.trim() == "0";
            }
            if (got == 0) // the background part ended without a word: nothing known to tell
                return launch.said.isEmpty() || launch.said.trim() == "0";
            if (errno == EAGAIN || errno == EINTR)
            {
                // still busy: the opener waits on the application it started
                if (juce::Time::getMillisecondCounter() - launch.deadline < 0x80000000u)
                    return true;
                return std::nullopt;
            }
            return true;
        }

        void timerCallback() override
        {
            std::vector<std::pair<OpenVerdict, bool>> told;
            for (auto launch = launches.begin(); launch != launches.end();)
            {
                if (const auto opened = verdictOf (*launch))
                {
                    ::close (launch->pipe);
                    told.emplace_back (std::move (launch->verdict), *opened);
                    launch = launches.erase (launch);
                }
                else
                {
                    ++launch;
                }
            }
            if (launches.empty())
                stopTimer();
            // told last: a verdict may open another document
            for (auto& [verdict, opened] : told)
                if (verdict)
                    verdict (opened);
        }

        int verdictTime;
        std::vector<Launch> launches;
    };
#endif

    void tellNotOpened (TarselAlertComponent& alert, const juce::String& message, const juce::String& forClipboard)
    {
        juce::SystemClipboard::copyTextToClipboard (forClipboard);
        alert.setMessage (message);
        alert.show (TarselAlertComponent::okOnly, TarselAlertComponent::sadIcon);
    }
} // namespace

SystemOpener defaultSystemOpener (int verdictMilliseconds)
{
#if JUCE_LINUX || JUCE_BSD
    auto desktop = std::make_shared<DesktopOpener> (verdictMilliseconds);
    return [desktop] (const juce::String& fileOrUrl, OpenVerdict verdict) {
        if (! isWebAddress (fileOrUrl) && ! juce::File::isAbsolutePath (fileOrUrl))
            return verdict (false);
        desktop->open (fileOrUrl, std::move (verdict));
    };
#else
    juce::ignoreUnused (verdictMilliseconds);
    return [] (const juce::String& fileOrUrl, OpenVerdict verdict) {
        if (isWebAddress (fileOrUrl))
            return verdict (juce::URL (fileOrUrl).launchInDefaultBrowser());
        verdict (juce::File::isAbsolutePath (fileOrUrl) && juce::File (fileOrUrl).startAsProcess());
    };
#endif
}

juce::File userManualFile()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Tarsel")
        .getChildFile ("User Manuals")
        .getChildFile ("HalvorinBassAmp Manual.pdf");
}

juce::File installedManualFileFor (const juce::File& binary)
{
    // the factory presets sit in <prefix>/share/HalvorinBassAmp/presets, the manual in
    // <prefix>/share/doc/HalvorinBassAmp
    const auto presets = PresetLibrary::sharedFactoryPresetsFor (binary);
    if (presets == juce::File())
        return {};
    return presets.getParentDirectory().getParentDirectory().getChildFile ("doc/HalvorinBassAmp/HalvorinBassAmp Manual.pdf");
}

juce::String manualMissingMessage (const juce::File& manual)
{
    return "User manual on: \"" + manual.getFullPathName() + "\" not available.";
}

juce::String manualNotOpenedMessage (const juce::File& manual)
{
    return "No application opened the user manual. It is here (the path is on the clipboard):\n\""
           + manual.getFullPathName() + "\"";
}

juce::String websiteNotOpenedMessage (const juce::String& address)
{
    return "No web browser opened the Tarsel website. Its address (now on the clipboard):\n" + address;
}

void openUserManual (TarselAlertComponent& alert, const SystemOpener& open, const juce::File& installedCopy)
{
    const auto documentsCopy = userManualFile();
    for (const auto& manual : { documentsCopy, installedCopy })
    {
        if (manual != juce::File() && manual.existsAsFile())
        {
            if (open)
                open (manual.getFullPathName(), [safeAlert = juce::Component::SafePointer<TarselAlertComponent> (&alert), manual] (bool opened) {
                    if (! opened && safeAlert != nullptr)
                        tellNotOpened (*safeAlert, manualNotOpenedMessage (manual), manual.getFullPathName());
                });
            return;
        }
    }
    alert.setMessage (manualMissingMessage (documentsCopy));
    alert.show (TarselAlertComponent::okOnly, TarselAlertComponent::sadIcon);
}

void openUserManual (TarselAlertComponent& alert, const SystemOpener& open)
{
    openUserManual (alert, open, installedManualFileFor (juce::File::getSpecialLocation (juce::File::currentExecutableFile)));
}

void openMakerWebsite (TarselAlertComponent& alert, const SystemOpener& open)
{
    if (! open)
        return;
    const auto address = makerWebsite();
    open (address, [safeAlert = juce::Component::SafePointer<TarselAlertComponent> (&alert), address] (bool opened) {
        if (! opened && safeAlert != nullptr)
            tellNotOpened (*safeAlert, websiteNotOpenedMessage (address), address);
    });
}

} // namespace halvorin
