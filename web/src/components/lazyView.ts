// A view component loaded on first show: each view's code and sheet come in their own
// chunk, so the first screen needs only the frame and the dashboard.

import { lazy, type ComponentType } from 'react';

export function lazyView<Props extends object>(
  load: () => Promise<Record<string, unknown>>,
  name: string,
): ComponentType<Props> {
  return lazy(async () => ({ default: (await load())[name] as ComponentType<Props> }));
}
