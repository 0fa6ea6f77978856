// Commands of this area: argument and answer types, named as the native records.

export interface JobRow {
  id: number;
  job_type: string;
  status: string;
  priority: number;
  payload: string | null;
  related_entity_type: string | null;
  related_entity_id: number | null;
  attempt_count: number;
  max_attempts: number;
  next_run_at: string | null;
  locked_at: string | null;
  locked_by: string | null;
  error_message: string | null;
  product_name: string | null;
  marketplace_name: string | null;
  xml_source_name: string | null;
  created_at: string;
  updated_at: string;
  /** A finished batch check's refused items; null for every other job. */
  failed_item_count?: number | null;
}

/** `run_next_job`: one run, the job as it stands after it. */
export interface JobRunResult {
  job: JobRow;
  message: string;
}

/** `run_due_jobs`. */
export interface RunDueJobsResult {
  processed_count: number;
  /** Of `processed_count`, the jobs that came back to waiting (a retry, a wait or a hold). */
  postponed_count: number;
  stopped_early: boolean;
  message: string;
  runs: JobRunResult[];
}

/** Answer of `clear_jobs` and of the deletion commands. */
export interface DeletedCountResult {
  deleted_count: number;
}

/** Answer of `count_jobs`: the whole queue by the status each job shows (a refused batch as failed). */
export interface JobCounts {
  total: number;
  pending: number;
  running: number;
  success: number;
  failed: number;
}

type NoArgs = Record<string, never>;

export interface JobCommands {
  list_jobs: { args: NoArgs; answer: JobRow[] };
  count_jobs: { args: NoArgs; answer: JobCounts };
  run_next_job: { args: NoArgs; answer: JobRunResult | null };
  run_due_jobs: { args: { limit: number }; answer: RunDueJobsResult };
  clear_jobs: { args: NoArgs; answer: DeletedCountResult };
  retry_failed_job: { args: { jobId: number }; answer: JobRow };
  enqueue_import_xml_source: { args: { sourceId: number }; answer: JobRow };
}

/** Payload of `job-run-progress`: once at the start of `run_due_jobs` and after each job that ran. */
export interface JobRunProgress {
  phase: 'start' | 'run';
  current: number;
  total: number;
  job_id: number | null;
  job_type: string | null;
  job_status: string | null;
}

export const JOB_RUN_PROGRESS = 'job-run-progress';
