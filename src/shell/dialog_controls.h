#pragma once
// Control objects: each binds one widget of a dialog to a variable of the program. The
// dialog copies every bound variable into its widget when it opens (DataToControls)
// and back only when the player confirms (ControlsToData); while DataToControls runs,
// nothing is stored. The edit box polices what is typed (shell/edit_rules.h).
#include <cstdint>
#include <string>

#include "shell/edit_rules.h"

namespace tv {

class cDialog;
class cWidget;
class cUiEdit;

constexpr int kControlPlain = 0;
constexpr int kControlEdit = 3;
constexpr int kControlCheck = 5;
constexpr int kControlRadio = 6;

class cControl {
public:
    explicit cControl(int kind = kControlPlain) : m_nKind(kind) {}
    virtual ~cControl() = default;

    // Binds to the owner's widget of that number (none when the template lacks it).
    void Attach(cDialog* owner, int number);
    void SetText(const std::string& sjis);

    virtual void Enable(bool enable);
    virtual void DataToControl() {}
    virtual void ControlToData() {}
    virtual void OnChange() {}
    virtual void OnKillFocus() {}
    virtual void OnKeyDown(int, bool) {}

    int Kind() const { return m_nKind; }
    uint16_t Number() const { return m_uNumber; }
    cWidget* Widget() const { return m_pWidget; }

protected:
    cWidget* m_pWidget = nullptr;
    cDialog* m_pOwner = nullptr;
    int m_nKind;
    uint16_t m_uNumber = 0;
};

class cPlainControl final : public cControl {
public:
    cPlainControl() : cControl(kControlPlain) {}
};

struct EditBinding {
    int nNumber = 0;
    std::string* pString = nullptr;
    int nReadSize = 0;
    int nLineLength = 0;
    int nLineLimit = 0;
    bool bDoubleByte = false;
};

class cEditControl final : public cControl {
public:
    cEditControl() : cControl(kControlEdit) {}

    void Attach(cDialog* owner, const EditBinding& binding);
    void DataToControl() override;
    void ControlToData() override;
    void OnChange() override;

    const sEditLimits& Limits() const { return m_Limits; }

private:
    cUiEdit* Edit() const;
    std::string* m_pString = nullptr;
    sEditLimits m_Limits;
    std::string m_strPrevious;
    bool m_bSettingUp = false;
    bool m_bBusy = false;
};

class cCheckControl final : public cControl {
public:
    cCheckControl() : cControl(kControlCheck) {}
    void Attach(cDialog* owner, int number, int32_t* value);
    void DataToControl() override;
    void ControlToData() override;

private:
    int32_t* m_pValue = nullptr;
};

class cRadioControl final : public cControl {
public:
    cRadioControl() : cControl(kControlRadio) {}
    void Attach(cDialog* owner, int number, int32_t* value, int32_t buttonValue);
    void DataToControl() override;
    void ControlToData() override;

private:
    int32_t* m_pValue = nullptr;
    int32_t m_nValue = 0;
};

} // namespace tv
