// The VAT basis of the source's prices, asked beside the field template: the proposal with
// its reason, and the seller's choice, which the simulation and the import both use.

import type { XmlWizardState } from './useXmlWizard';

const CHOICES: readonly { exclude: boolean; label: string }[] = [
  { exclude: false, label: 'Fiyatlar KDV dahil: olduğu gibi kaydedilir' },
  { exclude: true, label: 'Fiyatlar KDV hariç: içe aktarımda varyantın KDV oranı eklenir' },
];

export function VatBasisPanel({ wizard }: { wizard: XmlWizardState }) {
  const { vatProposal, pricesExcludeVat } = wizard;
  return (
    <fieldset className="xml-vat-basis" data-testid="vat-basis">
      <legend>Fiyatların KDV durumu</legend>
      <p className="xml-vat-basis-reason text-wrap">Öneri: {vatProposal.reason}</p>
      {CHOICES.map((choice) => (
        <label key={String(choice.exclude)}>
          <input
            type="radio"
            name="xml-vat-basis"
            checked={pricesExcludeVat === choice.exclude}
            disabled={wizard.isSavingXmlTemplate}
            onChange={() => wizard.handleVatBasisChange(choice.exclude)}
          />
          <span className="text-wrap">{choice.label}</span>
        </label>
      ))}
      {pricesExcludeVat === null && (
        <p className="inline-message danger text-wrap" role="alert">
          KDV durumunu seçin; seçilmeden şablon kaydedilmez ve ürün aktarımı başlamaz.
        </p>
      )}
    </fieldset>
  );
}
