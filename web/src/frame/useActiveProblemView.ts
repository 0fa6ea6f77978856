// A profile whose database could not be opened at start: the program opens on the
// profile list, which says so above the profiles, so that another profile can be chosen.

import { useEffect, useRef } from 'react';
import type { ViewKey } from './navigation';
import type { FrameProfiles } from './useFrameProfiles';

export function useActiveProblemView(frame: FrameProfiles, setActiveView: (view: ViewKey) => void) {
  const activeProblem = frame.folderFindings?.active_database_problem ?? null;
  const shownProblem = useRef<string | null>(null);
  useEffect(() => {
    if (activeProblem === null || shownProblem.current === activeProblem) return;
    shownProblem.current = activeProblem;
    setActiveView('settings');
  }, [activeProblem, setActiveView]);
}
