// Queued work that waits for a run: while the automatic worker is off (its default), the
// jobs that were queued stay pending until someone runs them. Shown where work is queued,
// with the run at hand.

import { formatCount } from '../../format';
import { useJobsStore } from './JobsStore';
import { waitingJobCount } from './jobPanel';
import './jobPanel.css';

export function WorkerOffNote() {
  const jobs = useJobsStore();
  const waiting = waitingJobCount(jobs.jobs);
  if (jobs.isAutoJobWorkerEnabled || waiting === 0) return null;
  return (
    <div className="info-message worker-off-note text-wrap" role="note" data-testid="worker-off-note">
      <span>
        Otomatik çalıştırma kapalı: kuyrukta {formatCount(waiting)} iş bekliyor ve siz çalıştırana kadar gönderilmez.
      </span>
      <button
        type="button"
        className="small-action"
        disabled={jobs.isRunningJob}
        onClick={() => void jobs.handleRunDueJobs()}
      >
        {jobs.isRunningJob ? 'Çalışıyor' : 'Şimdi Çalıştır'}
      </button>
      {jobs.lastJobMessage && <small>{jobs.lastJobMessage}</small>}
    </div>
  );
}
