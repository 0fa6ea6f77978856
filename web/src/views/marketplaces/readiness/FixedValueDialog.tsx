// Sets the fixed value a source's field mapping gives a field when the feed leaves it
// empty: the mend of a required attribute the supplier's feed does not carry. The value
// reaches the products at the source's next import.

import { useEffect, useState } from 'react';
import { call } from '../../../api/commands';
import type { XmlSourceRow } from '../../../api/xmlSources';
import type { FieldMappingRow } from '../../../api/xmlTemplates';
import { errorText } from '../../../bridge';
import { Dialog } from '../../../components/Dialog';
import { useSingleFlight } from '../../../components/useSingleFlight';
import { FIXED_VALUE_TARGETS, currentFixedValue, withFixedValue } from './fixedValue';
import { useAttributeField, type AttributeSubject } from './useAttributeField';

export interface FixedValueDialogProps {
  /** The attribute the reason names ("Renk"). */
  attribute: string;
  /** The product's marketplace and category path, to find the field the attribute is read from. */
  subject: AttributeSubject | null;
  onCancel: () => void;
  /** After the save, with the answer the tab shows. */
  onSaved: (message: string) => void;
}

/** The sources and the chosen one's field mappings, loaded as the choice changes. */
function useSourceMappings() {
  const [sources, setSources] = useState<XmlSourceRow[] | null>(null);
  const [sourceId, setSourceId] = useState<number | null>(null);
  const [rows, setRows] = useState<FieldMappingRow[]>([]);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    call('list_xml_sources', {}).then(
      (listed) => {
        setSources(listed);
        setSourceId(listed[0]?.id ?? null);
      },
      (reason: unknown) => setError(errorText(reason)),
    );
  }, []);
  useEffect(() => {
    if (sourceId === null) return;
    let current = true;
    call('list_field_mappings', { xmlSourceId: sourceId }).then(
      (listed) => current && setRows(listed),
      (reason: unknown) => current && setError(errorText(reason)),
    );
    return () => {
      current = false;
    };
  }, [sourceId]);
  return { sources, sourceId, setSourceId, rows, error, setError };
}

export function FixedValueDialog({ attribute, subject, onCancel, onSaved }: FixedValueDialogProps) {
  const data = useSourceMappings();
  const mapped = useAttributeField(subject, attribute);
  const [chosenTarget, setTarget] = useState<string | null>(null);
  const [typed, setValue] = useState<string | null>(null);
  // The field the attribute is mapped to stands chosen until the seller picks another.
  const target = chosenTarget ?? mapped ?? '';
  const value = typed ?? currentFixedValue(data.rows, target);
  const save = useSingleFlight();
  const chosen = data.sources?.find((source) => source.id === data.sourceId);
  const ready = chosen !== undefined && target !== '' && value.trim() !== '';

  const submit = () =>
    void save.run(async () => {
      if (!ready) return;
      try {
        await call('save_field_mappings', {
          request: { xml_source_id: chosen.id, mappings: withFixedValue(data.rows, target, value) },
        });
        onSaved(
          `${chosen.name} kaynağında ${attribute} için sabit değer kaydedildi: ${value.trim()}. Kaynak yeniden içe aktarıldığında ürünlere yazılır.`,
        );
      } catch (reason) {
        data.setError(errorText(reason));
      }
    });

  return (
    <Dialog
      title="Sabit Değer Gir"
      subtitle={`Zorunlu özellik: ${attribute}`}
      onCancel={onCancel}
      dirty={typed !== null && typed.trim() !== ''}
      busy={save.running}
      error={data.error}
      className="confirm-modal"
      footer={
        <>
          <button type="button" className="ghost-action" onClick={onCancel}>
            Vazgeç
          </button>
          <button type="button" className="primary-action" disabled={!ready || save.running} onClick={submit}>
            {save.running ? 'Kaydediliyor' : 'Sabit Değeri Kaydet'}
          </button>
        </>
      }
    >
      <p className="text-wrap">
        Tedarikçinin akışı bu özelliği vermiyorsa, kaynağın alan eşleştirmesinde özelliğin okunduğu alana sabit değer
        girin. Özellik henüz bir alana eşlenmediyse Katalog Eşleştirme’de aynı alana eşleştirin.
      </p>
      {data.sources !== null && data.sources.length === 0 && (
        <p className="inline-message warning text-wrap">Kayıtlı XML kaynağı yok.</p>
      )}
      <label className="field">
        <span>XML kaynağı</span>
        <select value={data.sourceId ?? ''} onChange={(event) => data.setSourceId(Number(event.target.value))}>
          {(data.sources ?? []).map((source) => (
            <option key={source.id} value={source.id}>
              {source.name}
            </option>
          ))}
        </select>
      </label>
      <label className="field">
        <span>Alan</span>
        <select
          value={target}
          onChange={(event) => {
            setTarget(event.target.value);
            setValue(null);
          }}
        >
          <option value="">Alan seçin</option>
          {FIXED_VALUE_TARGETS.map((option) => (
            <option key={option.value} value={option.value}>
              {option.label}
            </option>
          ))}
        </select>
      </label>
      <label className="field">
        <span>Sabit değer</span>
        <input value={value} maxLength={500} onChange={(event) => setValue(event.target.value)} />
      </label>
    </Dialog>
  );
}
