// Another page may show this one in a frame and steer the user's clicks into it. The page then
// starts nothing and never reads the secret that authorises its commands.
import { setLanguage, translate } from '../i18n'

export function isFramed(win: Window = window): boolean {
  try {
    return win.top !== win.self
  } catch {
    return true
  }
}

/** Replaces the application with a short note saying where to open it instead. */
export async function showFramedRefusal(doc: Document = document): Promise<void> {
  const root = doc.getElementById('app')
  if (!root) return
  await setLanguage('system')
  const note = doc.createElement('p')
  note.dataset.testid = 'framed-refusal'
  note.textContent = translate('app.framed')
  root.replaceChildren(note)
}
