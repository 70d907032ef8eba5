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

// Shared by pages, modal dialogs and owned windows.
class CDialogParts {
public:
    QWidget* GetDlgItem(int id) const { return controls.Item(id); }
    template <class T> T* Item(int id) const { return controls.Get<T>(id); }
    // True once the controls are built; false after a failed Create.
    bool IsCreated() const { return created; }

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
    explicit CDialogParts(const kx::Services& s) : services(s) {}

    // False, with a message on stderr, when the template does not exist:
    // the caller must not go on to OnInitDialog.
    bool Build(QWidget* host, int templateId, const kx::ControlFactory& factory);
    // The template, or null with the same message as Build.
    static const kx::DialogTemplate* Template(const QWidget* host, int templateId);
    void Anchor(QWidget* host, int sizeType, int cx, int cy);

    kx::DialogControls controls;
    std::vector<AnchorEntry> anchors;
    const char* helpTopic = nullptr;
    int lastWidth = 0;
    int lastHeight = 0;
    bool created = false;

private:
    kx::Services services;
};

// A modeless child page, created once and shown by the page container.
class CPageBase : public QWidget, public CDialogParts {
    Q_OBJECT
public:
    // Keeps a copy of context; its services become the page's.
    CPageBase(const kx::AppContext& context, int templateId, QWidget* parent);
    // Builds the controls, records the client size and runs OnInitDialog.
    // False when the template is missing: then nothing ran and the page
    // must not be used.
    bool Create();
    // Whether Create can build the page, without building it: false, with
    // the same message, when the template is missing.
    bool CanCreate() const { return Template(this, templateId) != nullptr; }
    // The client size the template gives, built or not.
    QSize DesignSize() const;
    // The main window's close box reached this page: save what it keeps.
    virtual void OnClose() {}
    virtual void OnHelpInfo();

protected:
    // What the page has from outside.
    const kx::AppContext& Context() const { return context; }
    AppSettingsRecord& Settings() const { return kx::Need(context.settings, "settings record"); }
    IXmlErrorReporter& SettingsErrors() const { return kx::Need(context.settingsErrors, "settings error box"); }
    virtual void OnInitDialog() {}
    // Lets a page make its own widget for a control id.
    virtual QWidget* CreateControl(const kx::ControlTemplate&, QWidget*) { return nullptr; }
    void resizeEvent(QResizeEvent* e) override;

private:
    kx::AppContext context;
    int templateId;
};

// A modal dialog: DoModal returns IDOK or IDCANCEL (-1 when its template is
// missing). Buttons with ids IDOK and IDCANCEL call OnOK and OnCancel.
class CModalDialog : public QDialog, public CDialogParts {
    Q_OBJECT
public:
    // services: what the dialog shows and runs through (usually the
    // Services() of the page or dialog that runs it).
    CModalDialog(int templateId, const kx::Services& services, QWidget* parent);
    // Builds the controls and runs OnInitDialog once; DoModal calls it.
    bool Create();
    int DoModal();
    // What pressing OK or Cancel does, without a running dialog: returns
    // the result it ended with, or 0 while the dialog stays open.
    int Press(int id);
    virtual void OnHelpInfo();

protected:
    virtual void OnInitDialog() {}
    virtual void OnOK() { EndDialog(kx::IDOK); }
    virtual void OnCancel() { EndDialog(kx::IDCANCEL); }
    virtual QWidget* CreateControl(const kx::ControlTemplate&, QWidget*) { return nullptr; }
    void EndDialog(int result) { done(result); }
    void resizeEvent(QResizeEvent* e) override;
    void reject() override { OnCancel(); }

private:
    int templateId;
};

// A top-level window owned by a page (the player's host): created hidden,
// shown and hidden on request, deleted when closed. Closing emits Closed
// first, after OnClose released what the window holds; the owner keeps a
// QPointer, which is empty once the window is gone (at the next turn of the
// event loop). Deleted with its owner at the latest.
class CModelessWindow : public QWidget, public CDialogParts {
    Q_OBJECT
public:
    CModelessWindow(int templateId, const kx::Services& services, QWidget* owner);
    // Builds the controls (the window stays hidden) and runs OnInitDialog.
    // False when the template is missing.
    bool Create();
    void ShowWindow(bool show) { setVisible(show); }
    virtual void OnHelpInfo();

signals:
    void Closed();

protected:
    virtual void OnInitDialog() {}
    // The window is closing: release what it holds.
    virtual void OnClose() {}
    virtual QWidget* CreateControl(const kx::ControlTemplate&, QWidget*) { return nullptr; }
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int templateId;
    bool closing = false;
};
