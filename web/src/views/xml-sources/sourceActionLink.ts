// What the actions on one source (its policy form, its deletions) use of the XML sources state.

import type { RefObject } from 'react';
import type { XmlSourceRow } from '../../api/xmlSources';
import type { FormMessage, XmlSourcesOptions, XmlWizardLink } from './xmlSourcesTypes';

export interface SourceActionLink {
  setFormMessage: (text: string | null, tone?: FormMessage['tone']) => void;
  /** Shows a failure on the view's message line. */
  fail: (error: unknown) => void;
  setXmlSources: (change: (rows: XmlSourceRow[]) => XmlSourceRow[]) => void;
  refreshXmlSources: () => Promise<void>;
  refreshProducts: () => Promise<void>;
  optionsRef: RefObject<XmlSourcesOptions>;
  wizardLink: RefObject<XmlWizardLink | null>;
}
