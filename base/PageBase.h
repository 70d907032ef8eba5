// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bases of every page, modal dialog and owned window: the controls come
// from a dialog template in res/, are found by id, and keep their places on
// resize through an anchoring table. F1 opens the window's help topic.
#include "base/AppContext.h"
#include "base/Utils.h"
#include "platform/DialogBuilder.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/OpenUrl.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <vector>

// Shared by pages, modal dialogs and owned windows: the build from the
// template, F1, and the anchoring on resize are written here once.
class CDialogParts {
public:
    virtual ~CDialogParts() = default;

    QWidget* GetDlgItem(int id) const { return controls.Item(id); }
    template <class T> T* Item(int id) const { return controls.Get<T>(id); }
    // True once the controls are built; false after a failed Create.
    bool IsCreated() const { return created; }
    // Builds the controls, records the client size and runs OnInitDialog,
    // once. False when the template is missing: then nothing ran, a message
    // is on stderr, and the window must not be used.
    bool Create();
    // Whether Create can build the window, without building it: false, with
    // the same message, when the template is missing.
    bool CanCreate() const { return Template() != nullptr; }
    // F1: the window's help topic; a dialog without one shows nothing.
    virtual void OnHelpInfo();

    // A page has its context's; a dialog or an owned window is given them
    // when made, by whoever makes it (a page or dialog hands its own on, so
    // the dialogs it runs go the same way).
    const kx::Services& Services() const { return services; }
    // Runs dialog through the modal runner.
    int RunModal(CModalDialog& dialog);

    // Each service, or a fatal error when none was given.
    kx::IMessageBox& Boxes() const { return kx::Need(services.messageBox, "message box"); }
    kx::IFileDialog& FileDialog() const { return kx::Need(services.fileDialog, "file dialog"); }
    kx::IUrlOpener& UrlOpener() const { return kx::Need(services.urlOpener, "address opener"); }
    kx::IModalRunner& ModalRunner() const { return kx::Need(services.modal, "modal runner"); }
    int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned type) const
    {
        return Boxes().Show(owner, text, caption, type);
    }
    int OpenUrl(const std::string& address) const { return UrlOpener().Open(address); }

protected:
    // host: the widget the controls are built in (the object itself, as the
    // QWidget it also is).
    CDialogParts(QWidget* host, int templateId, const kx::Services& s);

    virtual void OnInitDialog() {}
    // Lets the window make its own widget for a control id.
    virtual QWidget* CreateControl(const kx::ControlTemplate&, QWidget*) { return nullptr; }
    // The controls exist; OnInitDialog comes next.
    virtual void OnBuilt() {}
    // The template, or null with the same message as Create.
    const kx::DialogTemplate* Template() const;
    // Each host's resizeEvent hands its new size on.
    void Anchor(const QSize& size);

    kx::DialogControls controls;
    std::vector<AnchorEntry> anchors;
    const char* helpTopic = nullptr;
    int lastWidth = 0;
    int lastHeight = 0;
    bool created = false;

private:
    QWidget* host;
    int templateId;
    kx::Services services;
};

// A modeless child page, created once and shown by the page container.
class CPageBase : public QWidget, public CDialogParts {
    Q_OBJECT
public:
    // Keeps a copy of context; its services become the page's.
    CPageBase(const kx::AppContext& context, int templateId, QWidget* parent);
    // The client size the template gives, built or not.
    QSize DesignSize() const;
    // The main window's close box reached this page: save what it keeps.
    virtual void OnClose() {}

protected:
    // What the page has from outside.
    const kx::AppContext& Context() const { return context; }
    AppSettingsRecord& Settings() const { return kx::Need(context.settings, "settings record"); }
    IXmlErrorReporter& SettingsErrors() const { return kx::Need(context.settingsErrors, "settings error box"); }
    void resizeEvent(QResizeEvent* e) override;

private:
    kx::AppContext context;
};

// A modal dialog: DoModal returns IDOK or IDCANCEL (-1 when its template is
// missing). Buttons with ids IDOK and IDCANCEL call OnOK and OnCancel.
class CModalDialog : public QDialog, public CDialogParts {
    Q_OBJECT
public:
    // services: what the dialog shows and runs through (usually the
    // Services() of the page or dialog that runs it).
    CModalDialog(int templateId, const kx::Services& services, QWidget* parent);
    // Create (if not yet), then runs the dialog.
    int DoModal();
    // What pressing OK or Cancel does, without a running dialog: returns
    // the result it ended with, or 0 while the dialog stays open.
    int Press(int id);

protected:
    virtual void OnOK() { EndDialog(kx::IDOK); }
    virtual void OnCancel() { EndDialog(kx::IDCANCEL); }
    void OnBuilt() override;
    void EndDialog(int result) { done(result); }
    void resizeEvent(QResizeEvent* e) override;
    void reject() override { OnCancel(); }
};

// A top-level window owned by a page (the player's host): created hidden,
// shown and hidden on request, deleted when closed. Closing emits Closed
// first, after OnClose released what the window holds; the owner keeps a
// QPointer, which is empty once the window is gone (at the next turn of the
// event loop). Deleted with its owner at the latest.
class CModelessWindow : public QWidget, public CDialogParts {
    Q_OBJECT
public:
    // Create builds the controls; the window stays hidden.
    CModelessWindow(int templateId, const kx::Services& services, QWidget* owner);
    void ShowWindow(bool show) { setVisible(show); }

signals:
    void Closed();

protected:
    // The window is closing: release what it holds.
    virtual void OnClose() {}
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool closing = false;
};
