#pragma once
// The base of every page and modal dialog: its controls come from a dialog
// template in res/, are found by id, and keep their places on resize through
// an anchoring table. F1 opens the window's help topic.
#include "app/Utils.h"
#include "platform/DialogBuilder.h"

#include <QDialog>
#include <QWidget>
#include <vector>

// Shared by pages and modal dialogs.
class CDialogParts {
public:
    QWidget* GetDlgItem(int id) const { return controls.Item(id); }
    template <class T> T* Item(int id) const { return controls.Get<T>(id); }
    int LastWidth() const { return lastWidth; }
    int LastHeight() const { return lastHeight; }

protected:
    void Build(QWidget* host, int templateId, const kx::ControlFactory& factory);
    void Anchor(QWidget* host, int sizeType, int cx, int cy);

    kx::DialogControls controls;
    std::vector<AnchorEntry> anchors;
    const char* helpTopic = nullptr;
    int lastWidth = 0;
    int lastHeight = 0;
    bool created = false;
};

// A modeless child page, created once and shown by the page container.
class CPageBase : public QWidget, public CDialogParts {
    Q_OBJECT
public:
    CPageBase(int templateId, QWidget* parent);
    // Builds the controls, records the client size and runs OnInitDialog.
    void Create();
    // The main window's close box reached this page: save what it keeps.
    virtual void OnClose() {}
    virtual void OnHelpInfo();

protected:
    virtual void OnInitDialog() {}
    // Lets a page make its own widget for a control id.
    virtual QWidget* CreateControl(const kx::ControlTemplate&, QWidget*) { return nullptr; }
    void resizeEvent(QResizeEvent* e) override;

private:
    int templateId;
};

// A modal dialog: DoModal returns IDOK or IDCANCEL. Buttons with ids IDOK
// and IDCANCEL call OnOK and OnCancel.
class CModalDialog : public QDialog, public CDialogParts {
    Q_OBJECT
public:
    CModalDialog(int templateId, QWidget* parent);
    // Builds the controls and runs OnInitDialog once; DoModal calls it.
    void Create();
    int DoModal();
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
