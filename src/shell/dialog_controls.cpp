/*
 * Ties dialog widgets to the caller's variables. Attach looks a widget up by number in the owner's
 * panel, so the panel must be built first; DataToControl and ControlToData then copy each way.
 * Edit boxes also pass each change through the text limits. The variables are held by pointer and
 * must outlive the binding.
 */
#include "shell/dialog_controls.h"

#include "shell/dialog.h"
#include "shell/ui_widgets.h"

namespace tv {

void cControl::Attach(cDialog* owner, int number)
{
    m_pOwner = owner;
    m_uNumber = static_cast<uint16_t>(number);
    // The number is looked up as signed, so -1, stored as 65535, is found as -1. A missing widget
    // leaves null, and the other methods then do nothing.
    m_pWidget = owner ? owner->Panel().Find(static_cast<int16_t>(m_uNumber)) : nullptr;
}

void cControl::SetText(const std::string& sjis)
{
    if (m_pWidget) m_pWidget->m_strText = sjis;
}

void cControl::Enable(bool enable)
{
    if (m_pWidget) m_pWidget->m_bEnabled = enable;
}

// --- edit box ---

cUiEdit* cEditControl::Edit() const { return dynamic_cast<cUiEdit*>(m_pWidget); }

void cEditControl::Attach(cDialog* owner, const EditBinding& binding)
{
    cControl::Attach(owner, binding.nNumber & 0xFFFF);
    m_pString = binding.pString;
    m_Limits = EffectiveLimits({binding.nReadSize, binding.nLineLength, binding.nLineLimit, binding.bDoubleByte});
    const std::string shown = m_pString ? *m_pString : std::string();
    if (cUiEdit* edit = Edit()) edit->SetText(shown);
    // Set before OnChange, which compares against it; that call applies the limits to the initial
    // text.
    m_strPrevious = shown;
    m_bSettingUp = true;
    OnChange();
    m_bSettingUp = false;
}

void cEditControl::DataToControl()
{
    if (cUiEdit* edit = Edit()) edit->SetText(m_pString ? *m_pString : std::string());
}

void cEditControl::ControlToData()
{
    if (!m_pOwner || m_pOwner->IsUpdating() || !m_pString) return;
    if (cUiEdit* edit = Edit()) *m_pString = ReadEditText(edit->Text(), m_Limits);
}

void cEditControl::OnChange()
{
    cUiEdit* edit = Edit();
    // Guards against re-entry, since SetText below may raise another change notification.
    if (m_bBusy || !edit) return;
    m_bBusy = true;
    sEditState shown;
    shown.strText = edit->Text();
    edit->GetSel(shown.nSelStart, shown.nSelEnd);
    const bool backspace = m_pOwner && m_pOwner->KeyDown(kVkBack);
    const sEditState out = CheckEditChange(m_strPrevious, shown, m_Limits, backspace, m_bSettingUp);
    size_t start, end;
    edit->GetSel(start, end);
    edit->SetText(out.strText);
    // During set-up the selection is kept but clamped: position 8 becomes 5 if the text was cut to
    // 5 bytes.
    if (m_bSettingUp) edit->SetSel(std::min(start, out.strText.size()), std::min(end, out.strText.size()));
    else edit->SetSel(out.nSelStart, out.nSelEnd);
    m_strPrevious = out.strText;
    m_bBusy = false;
}

// --- check box and radio button ---

void cCheckControl::Attach(cDialog* owner, int number, int32_t* value)
{
    cControl::Attach(owner, number);
    m_pValue = value;
}

void cCheckControl::DataToControl()
{
    if (m_pWidget && m_pValue) m_pWidget->m_bChecked = *m_pValue != 0;
}

void cCheckControl::ControlToData()
{
    if (!m_pOwner || m_pOwner->IsUpdating() || !m_pWidget || !m_pValue) return;
    *m_pValue = m_pWidget->m_bChecked ? 1 : 0;
}

void cRadioControl::Attach(cDialog* owner, int number, int32_t* value, int32_t buttonValue)
{
    cControl::Attach(owner, number);
    m_pValue = value;
    m_nValue = buttonValue;
}

void cRadioControl::DataToControl()
{
    if (m_pWidget && m_pValue) m_pWidget->m_bChecked = *m_pValue == m_nValue;
}

void cRadioControl::ControlToData()
{
    if (!m_pOwner || m_pOwner->IsUpdating() || !m_pWidget || !m_pValue) return;
    // Buttons of a group can share one variable: only the checked one writes, and with none
    // checked the old value stays.
    if (m_pWidget->m_bChecked) *m_pValue = m_nValue;
}

} // namespace tv
