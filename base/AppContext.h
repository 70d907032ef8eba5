// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a page needs from outside, built once by the application (or, in a
// test, from fakes) and handed to every page's constructor. Nothing here has
// a real default: a context someone forgot to fill fails loudly where the
// missing piece is used, it never reaches the real desktop by accident.
#include "media/MediaControl.h"

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

class CModalDialog;
class IXmlErrorReporter;
class QDBusConnection;
struct CleanerTarget;
struct AppSettingsRecord;
namespace tqarith {
class IHashEngine;
}

namespace kx {

class HotKeyAvailability;
class IClock;
class IFileDialog;
class IMessageBox;
class INotifier;
class IPowerOff;
class IUrlOpener;

// Runs a modal dialog and returns its result: the one seam through which
// pages and dialogs run their dialogs, so tests can answer them without a
// window.
class IModalRunner {
public:
    virtual ~IModalRunner() = default;
    virtual int Run(CModalDialog& dialog) = 0;
};

// The runner that shows the dialog (DoModal).
class ShowingModalRunner : public IModalRunner {
public:
    int Run(CModalDialog& dialog) override;
};

// What the application itself does on a page's request.
class IApplication {
public:
    virtual ~IApplication() = default;
    // Ends the run as "Exit" does (only config.xml is saved), then starts
    // korvex anew.
    virtual void RequestRestart() = 0;
};

// The user-interface effects a window may cause. None is owned: whoever
// hands them in keeps them alive while the window lives. A window hands its
// own to the dialogs it runs.
struct Services {
    IMessageBox* messageBox = nullptr;
    IFileDialog* fileDialog = nullptr;
    IUrlOpener* urlOpener = nullptr;
    IModalRunner* modal = nullptr;
    std::string helpFolder; // the help pages F1 opens
};

// A new removal for one delete walk that moves each matched file to the
// desktop's trash: 0, or an errno value with the reason. The removal is
// called on the walk's worker thread.
using TrashFactory = std::function<std::function<int(const CleanerTarget& target, std::string& reason)>()>;
// A new trash test for each walk (search, delete or trash): true for a
// folder, by device and inode, that is one of this user's trash folders.
// The test is called on the walk's worker thread.
using TrashFolderFactory = std::function<std::function<bool(dev_t dev, ino_t ino, const std::string& name)>()>;
// A new hashing engine, or null with the reason in why.
using HashEngineLoader = std::function<std::unique_ptr<tqarith::IHashEngine>(std::string& why)>;
// The session bus, asked for only when a page first needs it.
using SessionBusFunction = std::function<QDBusConnection()>;

// Not owned; the application (or the test) keeps each piece alive while
// the pages live. Copied into each page.
struct AppContext {
    AppSettingsRecord* settings = nullptr; // the one settings record (config.xml)
    std::string configDir;                 // holds the settings files
    const IClock* clock = nullptr;
    IPowerOff* powerOff = nullptr;
    MediaControlFactory media; // a new sound control
    // Starts setting the sound engine up ahead of the first sound; the page
    // keeps what it returns while it lives. Empty: nothing to set up.
    std::function<std::shared_ptr<void>()> prepareMedia;
    TrashFactory trash;
    TrashFolderFactory trashFolders;
    HashEngineLoader hashEngine;
    SessionBusFunction sessionBus;               // empty: no session bus to announce on
    INotifier* notifier = nullptr;               // desktop notifications; null: none are shown
    IXmlErrorReporter* settingsErrors = nullptr; // a settings file that cannot be used
    IApplication* application = nullptr;
    HotKeyAvailability* hotKey = nullptr; // whether Alt+F5 can work here
    Services ui;
};

// The one rule for a missing piece: Need gives the piece, or stops the
// program with a fatal error naming it. A context without it is a fault of
// whoever built it, never a reason to reach the real desktop or to carry on
// without. (A piece documented as optional above, "empty: none", is not
// needed.) NoPiece is defined in base/AppContext.cpp.
[[noreturn]] void NoPiece(const char* what);
template <class T> T& Need(T* piece, const char* what)
{
    if (!piece)
        NoPiece(what);
    return *piece;
}
template <class F> const std::function<F>& Need(const std::function<F>& piece, const char* what)
{
    if (!piece)
        NoPiece(what);
    return piece;
}

} // namespace kx
