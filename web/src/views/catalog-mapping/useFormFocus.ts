// A focus request on one of the view's forms: the form is highlighted and brought to the
// middle of the page, and after a moment both the highlight and the request are let go.

import { useEffect, useRef, useState, type RefObject } from 'react';
import type { FocusKind } from './catalogMapping';

const FOCUS_MS = 2200;

export function useFormFocus(
  forms: Record<FocusKind, RefObject<HTMLFormElement | null>>,
  requestedAt: number | undefined,
  focusKind: FocusKind | undefined,
  clearCatalogFocusTarget: () => void,
): FocusKind | null {
  const [highlight, setHighlight] = useState<FocusKind | null>(null);
  const formRefs = useRef(forms);
  useEffect(() => {
    if (requestedAt === undefined || !focusKind) return;
    setHighlight(focusKind);
    const frame = requestAnimationFrame(() =>
      formRefs.current[focusKind].current?.scrollIntoView({ behavior: 'smooth', block: 'center' }),
    );
    const timer = setTimeout(() => {
      setHighlight(null);
      clearCatalogFocusTarget();
    }, FOCUS_MS);
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [requestedAt, focusKind, clearCatalogFocusTarget]);

  return highlight;
}
