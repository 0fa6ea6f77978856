// The first stop of Tab: a link past the sidebar to the view's content.

export function SkipLink() {
  return (
        <a
          className="skip-link"
          href="#view-content"
          onClick={(event) => {
            event.preventDefault();
            document.getElementById('view-content')?.focus();
          }}
        >
          İçeriğe geç
        </a>
  );
}
