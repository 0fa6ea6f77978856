// The wizard modal: stepper, the field step or the decision panel, and the step button.

import { useEffect, useRef } from 'react';
import { Dialog } from '../../../components/Dialog';
import { CatalogDecisionPanel } from './CatalogDecisionPanel';
import { STEP_HINTS, STEP_TITLES } from './wizardSteps';
import { FieldTemplateStep } from './FieldTemplateStep';
import { STEP_ORDER } from './wizardSteps';
import { type XmlWizardState } from './useXmlWizard';
import type { XmlTemplateStep } from './wizardSteps';

const STEPPER: Record<XmlTemplateStep, [string, string]> = {
  fields: ['Alanlar', 'Ürün verileri ve KDV'],
  categories: ['Kategoriler', 'Kategori eşleşmesi'],
  brands: ['Markalar', 'Marka eşleşmesi'],
  options: ['Seçenekler', 'Varyant seçenekleri'],
};

const STEP_BUTTONS: Record<XmlTemplateStep, string> = {
  fields: 'Onayla ve kategori eşleşmeye geç',
  categories: 'Onayla ve marka eşleşmeye geç',
  brands: 'Onayla ve seçenek eşleşmeye geç',
  options: 'Eşleştirmeleri Onayla ve Kaydet',
};

export interface XmlTemplateModalProps {
  wizard: XmlWizardState;
  /** The view's message line, repeated inside the modal. */
  formMessage: { text: string; tone: 'success' | 'danger' } | null;
}

export function XmlTemplateModal({ wizard, formMessage }: XmlTemplateModalProps) {
  if (!wizard.isXmlTemplateModalOpen || !wizard.analysis) return null;
  const step = wizard.xmlTemplateStep;
  const current = STEP_ORDER.indexOf(step);
  const hasPreparation = wizard.xmlCatalogPreparation !== null;
  const basis = wizard.pricesExcludeVat;
  // The last step starts the import: it says the VAT basis the import uses.
  const basisHint =
    basis === null
      ? ' Fiyatların KDV durumu seçilmedi: alanlar adımında seçin.'
      : ` Fiyatlar KDV ${basis ? 'hariç: içe aktarımda varyantın KDV oranı eklenir' : 'dahil kaydedilir'}.`;
  const hint =
    step === 'fields' || !hasPreparation
      ? 'Simülasyon doğruysa kategori eşleştirme adımına geçin.'
      : STEP_HINTS[step] + (step === 'options' ? basisHint : '');
  const busy = wizard.isSavingXmlTemplate;
  const stepDisabled =
    busy || wizard.isSimulatingXmlTemplate || !wizard.isCurrentStepComplete || (step === 'options' && basis === null);
  return (
    <Dialog
      title="XML Ürün Şablonu"
      label="XML ürün şablonu"
      subtitle={STEP_TITLES[step]}
      className="xml-template-modal"
      busy={busy}
      onCancel={wizard.closeTemplateModal}
      footer={
        <>
          <p className="xml-template-hint text-wrap">{hint}</p>
          <button type="button" className="ghost-action" disabled={busy} onClick={wizard.closeTemplateModal}>
            Vazgeç
          </button>
          <button
            type="button"
            className="primary-action"
            disabled={stepDisabled}
            onClick={() => void wizard.handleSaveXmlTemplate()}
          >
            {busy ? 'Kaydediliyor' : STEP_BUTTONS[step]}
          </button>
        </>
      }
    >
      <ol className="xml-template-stepper">
        {STEP_ORDER.map((entry, index) => (
          <li
            key={entry}
            className={index < current ? 'done' : index === current ? 'active' : 'upcoming'}
            aria-current={index === current ? 'step' : undefined}
          >
            <span className="xml-step-number">{index + 1}</span>
            <strong>{STEPPER[entry][0]}</strong>
            <small>{STEPPER[entry][1]}</small>
          </li>
        ))}
      </ol>
      {busy && (
        <div className="xml-template-progress" role="status">
          <strong>İşlem devam ediyor</strong>
          <span className="text-wrap">{wizard.xmlTemplateProgressMessage ?? 'Şablon kaydediliyor, lütfen bekleyin...'}</span>
        </div>
      )}
      {formMessage && <TemplateMessage message={formMessage} />}
      {step === 'fields' ? <FieldTemplateStep wizard={wizard} /> : <CatalogDecisionPanel wizard={wizard} />}
    </Dialog>
  );
}

/** The wizard's message, brought into view when it appears or changes: the step button
 * that set it sits at the foot of a modal that may be scrolled far down. */
function TemplateMessage({ message }: { message: NonNullable<XmlTemplateModalProps['formMessage']> }) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    ref.current?.scrollIntoView({ block: 'nearest', behavior: 'smooth' });
  }, [message.text, message.tone]);
  return (
    <div
      ref={ref}
      className={`inline-message xml-template-message text-wrap${message.tone === 'danger' ? ' danger' : ''}`}
      role={message.tone === 'danger' ? 'alert' : 'status'}
      data-testid="xml-template-message"
    >
      {message.text}
    </div>
  );
}
